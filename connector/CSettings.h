#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class CArdlow;
class CWebTransport;

// The clearinghouse account and the connector program's options, a snapshot of the
// settings file taken at creation. Created by class name ("Trelkon.CSettings"), one object
// per piece of work. Every setter stores the value at once. The password can be written
// but never read back through this class; the library's own classes reach it through
// CSettingsInternal. Every member is out of line, so a user of the class always loads
// the library that registers it.
namespace trelkon {
// Registers "Trelkon.CSettings"; safe to call more than once. The library also registers
// it when it is loaded.
void registerClasses();
} // namespace trelkon

class CSettings
{
public:
    // Reads the keys; a missing key keeps its default, any other settings error (an
    // unreadable file, a stored Boolean or number that does not convert) is raised.
    CSettings();
    ~CSettings();
    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;

    QString ServerName() const;
    void setServerName(const QString& value);
    bool SSL() const;
    void setSSL(bool value);
    QString UserName() const;
    QString Username() const;
    void setUserName(const QString& value);
    void setUsername(const QString& value);
    void setPassword(const QString& value);
    QString AccountName() const;
    bool LAN() const;
    void setLAN(bool value);
    bool HangUp() const;
    void setHangUp(bool value);
    bool RunQlvd() const;
    void setRunQlvd(bool value);
    bool CloseOnExit() const;
    void setCloseOnExit(bool value);
    qint32 Interval() const;
    void setInterval(qint32 value);
    qint32 IntervalQual() const;
    void setIntervalQual(qint32 value);
    bool SaveLogOnExit() const;
    void setSaveLogOnExit(bool value);
    qint32 LogSize() const;
    void setLogSize(qint32 value);
    QString EntityType() const;
    bool ParseLoadFiles() const;
    void setParseLoadFiles(bool value);
    qint32 ErrorReportFmt() const;
    void setErrorReportFmt(qint32 value);

    // Downloads the document types of the account and merges them into the document
    // settings ("Folders.qlv" in the library's folder); true once saved. Failures are
    // MvError with source "GetIntDocuments"; the file then stays as it was.
    bool GetIntDocuments();
    // The server list ("Servers.qlv"): address and display name of each server, in file
    // order. A missing or unreadable file, a server without Address or Name and an address
    // given twice are MvError.
    QList<QPair<QString, QString>> GetServers();
    // Changes the account password on the clearinghouse and then here; every refusal is an
    // MvError with source "ChangePassword" (the password rule's result as its number).
    bool ChangePassword(const QString& OldPassword, const QString& NewPassword,
                        const QString& Confirmation);

    // The library's version text ("major.minor.revision").
    static QString libraryVersion();

private:
    friend struct CSettingsInternal;

    void LoadSettings();
    void write(const QString& key, const QString& value);
    // Server, SSL, user name and the extra CA file of this account, with page and password.
    void prepare(CWebTransport& transport, const QString& page, const QString& password) const;

    std::unique_ptr<CArdlow> store_;
    QString serverName_;
    bool ssl_ = true;
    QString userName_;
    QString password_;
    qint16 intervalQual_ = 2;
    qint32 interval_ = 5;
    bool saveLogOnExit_ = true;
    qint32 logSize_ = 500;
    QString osVersion_;
    QString clientVersion_;
    bool versionChanged_ = false;
    bool lan_ = false;
    bool runQlvd_ = false;
    bool closeOnExit_ = false;
    bool hangUp_ = false;
    QString accountName_;
    QString entityType_ = QStringLiteral("P");
    bool parseLoadFiles_ = false;
    qint32 errRepFmt_ = 0;
    QString caFile_;
};

// Members for the library's own classes (the request poster, the file transfer); not part
// of what other components use.
struct CSettingsInternal
{
    static QString GetPasswordValue(const CSettings& s) { return s.password_; }
    static QString ClientAppNameValue(const CSettings&) { return QStringLiteral("MARVOSSLINK"); }
    static QString ClientAppVersionValue(const CSettings& s) { return s.clientVersion_; }
    static QString ClientOSVersionValue(const CSettings& s) { return s.osVersion_; }
    static bool VersionChanged(const CSettings& s) { return s.versionChanged_; }
    static void MarkVersionReported(CSettings& s, bool changed);
    // A transport set up for this account (PostRequest of the file transfer).
    static void PrepareTransport(const CSettings& s, CWebTransport& transport, const QString& page,
                                 const QString& password)
    {
        s.prepare(transport, page, password);
    }
};
