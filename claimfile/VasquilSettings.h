#pragma once

#include <QString>

// The library's own accessors of the settings that identify sender and clearinghouse in
// the interchange header. They go through the process's one shared settings object, so a
// write of the interchange counter and of a qualifier never overwrite each other.
class VasquilSettings
{
public:
    VasquilSettings();
    ~VasquilSettings();
    VasquilSettings(const VasquilSettings&) = delete;
    VasquilSettings& operator=(const VasquilSettings&) = delete;

    // Holds the shared settings object open (counted) until CloseSettings or destruction.
    void OpenSettings();
    void CloseSettings();

    // A missing key raises the settings store's missing-key error.
    QString ReadSetting(const QString& key);
    void WriteSetting(const QString& key, const QString& value);

    int GetDocProcAttempts();
    // A pause of the transmission in milliseconds (the waits for acknowledgements);
    // missing or unreadable values give the default, and no pause is longer than a minute.
    int GetWaitMs(const QString& key, int defaultMs);
    // Derived from the clearinghouse's Entities row when missing; never raises.
    QString GetCHIdentifierQual();
    void SetCHIdentifierQual(const QString& value);
    QString GetDefaultIdentifier();
    QString GetDefaultIdentifierType();
    QString GetDefaultApplicationID();

    // Qualifier used when the clearinghouse's row gives none: "mutually defined".
    static constexpr const char* kFallbackQualifier = "ZZ";

private:
    bool open_ = false;
};
