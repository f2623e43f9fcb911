#pragma once

#include <QString>

// The transmission class "Vasquil.CUtils" as the main program creates it by class name:
// one object per send/receive run.
class ICUtils
{
public:
    virtual ~ICUtils() = default;

    virtual int DorviquehWnd() const = 0;
    virtual void setDorviquehWnd(int hWnd) = 0;
    virtual QString AppName() const = 0;
    virtual void setAppName(const QString& name) = 0;
    virtual QString AppTitle() const = 0;
    virtual void setAppTitle(const QString& title) = 0;
    virtual QString AppVersion() const = 0;
    virtual void setAppVersion(const QString& version) = 0;

    // Builds the claim document of the batch's saved claims, queues it in Outbox and moves
    // the claims and the batch to "W". An inconsistent batch raises error 1 with source
    // "GenerateXMLX12" and changes nothing.
    virtual void GenerateXMLX12(int BatchID, const QString& BatchNo, int BatchCount) = 0;
    // Posts the queue, receives the replies and, with blnSync, synchronises.
    virtual bool SendAndReceive(bool blnSync) = 0;
};

namespace vasquil {
// The class name under which CUtils is created.
inline constexpr const char* kCUtilsClassName = "Vasquil.CUtils";
// Registers the library's creatable classes; safe to call more than once. The library
// also registers them when it is loaded.
void registerClasses();
} // namespace vasquil
