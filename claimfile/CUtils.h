#pragma once

#include "claimfile/ClaimVariableMap.h"
#include "claimfile/ICUtils.h"
#include "claimfile/VasquilSettings.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

#include <QDateTime>

#include <functional>
#include <memory>

class ProgressWindow;

// Error number of the send/receive step until it is delivered.
constexpr int kErrNotAvailable = kObjectErrorBase + 1400;

class CUtils : public ICUtils
{
public:
    // Opens the object's own connection (ConnectionString), reads the account user name
    // and opens the progress window with "Starting Transmission"; a failure of any of these
    // fails the creation.
    CUtils();
    ~CUtils() override;

    int DorviquehWnd() const override { return hWnd_; }
    void setDorviquehWnd(int hWnd) override { hWnd_ = hWnd; }
    QString AppName() const override;
    void setAppName(const QString& name) override;
    QString AppTitle() const override;
    void setAppTitle(const QString& title) override;
    QString AppVersion() const override;
    void setAppVersion(const QString& version) override;

    void GenerateXMLX12(int BatchID, const QString& BatchNo, int BatchCount) override;
    bool SendAndReceive(bool blnSync) override;

    int batchesPrepared() const { return lngBatchesPrepared_; }
    // Tests fix the clock of the documents.
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

private:
    int hWnd_ = 0;
    QString strUserName_;
    ClaimVariableMap map_;
    VasquilSettings settings_;
    db::Connection oSessionConnection_;
    std::unique_ptr<ProgressWindow> oMsgBox_;
    bool blnCancel_ = false;
    int lngLinePos_ = 0;
    int lngBatchesPrepared_ = 0;
    std::function<QDateTime()> now_;
};
