#pragma once

#include "sync/CSyncData.h"
#include "ui/wexlan/CMsgBox.h"

#include <QStringList>

#include <memory>

// One whole synchronisation shown in the shared progress window: a heading and one line
// per task for the downloads, the same for the updates. Closing the window cancels the run
// at its next progress event. Created as "Nuvrel.CSyncDataInt", one object per
// synchronisation; the caller closes the window.
class CSyncDataInt : public CSyncDataEvents, public CMsgBoxListener
{
public:
    CSyncDataInt();
    ~CSyncDataInt() override;
    CSyncDataInt(const CSyncDataInt&) = delete;
    CSyncDataInt& operator=(const CSyncDataInt&) = delete;

    APP_LANGUAGE Language() const { return language_; }
    void setLanguage(int value) { language_ = static_cast<APP_LANGUAGE>(value); }

    // The result of CSyncData::SyncAllData; errors of the window or of creating the
    // synchronisation reach the caller unchanged.
    bool SyncAllData(bool blnSyncAll = true);

    // CSyncData's events.
    void OnTaskProgress(TASK_TYPE TaskTypeID, SYNC_TASKS TaskID, double Percent,
                        bool& Cancel) override;
    void OnOverAllProgress(TASK_TYPE TaskTypeID, double Percent, bool& Cancel) override;
    void OnError(TASK_TYPE TaskTypeID, SYNC_TASKS TaskID, const QString& ErrorMessage) override;
    void OnTransferring(bool& Cancel) override;
    // The window's.
    void CancelAction(int Flag) override;

private:
    static int index(TASK_TYPE type, SYNC_TASKS task) { return type + 2 * task; }
    void pumpEvents();
    void showLine(int i, int icon);

    APP_LANGUAGE language_ = LNG_ENGLISH;
    bool cancel_ = false;
    std::shared_ptr<CMsgBox> oMsgBox;
    std::shared_ptr<CSyncData> mvarSyncData;
    int headerPos_[2] = {};
    QString headerText_[2];
    int linePos_[10] = {};
    QString lineText_[10];
    int lineIcon_[10] = {};
    // Error texts already in the details of this run.
    QStringList reported_;
};
