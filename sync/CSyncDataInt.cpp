#include "sync/CSyncDataInt.h"

#include "platform/com/ObjectRegistry.h"
#include "sync/mLanguage.h"

#include <QCoreApplication>

namespace {

RegisterClass<CSyncDataInt> registration("Nuvrel.CSyncDataInt",
                                         [] { return std::make_shared<CSyncDataInt>(); });

} // namespace

CSyncDataInt::CSyncDataInt() = default;

CSyncDataInt::~CSyncDataInt()
{
    if (oMsgBox)
        oMsgBox->setListener(nullptr);
    if (mvarSyncData)
        mvarSyncData->setListener(nullptr);
}

bool CSyncDataInt::SyncAllData(bool blnSyncAll)
{
    headerText_[TT_DOWNLOAD] = mLanguage::GetText(QStringLiteral("DM"), language_);
    headerText_[TT_UPDATE] = mLanguage::GetText(QStringLiteral("UM"), language_);

    oMsgBox = CreateObject<CMsgBox>(QStringLiteral("Wexlan.CMsgBox"));
    oMsgBox->setListener(this);
    oMsgBox->Clear(false);
    oMsgBox->EnableClose();
    oMsgBox->setManualProgressBar(true);

    struct Line
    {
        SYNC_TASKS task;
        const char* code;
    };
    std::vector<Line> lines = {{ST_CH_SETTINGS, "CH"}, {ST_ENTITIES, "ET"}, {ST_MASTER_PROV, "MP"}};
    if (blnSyncAll) {
        lines.push_back({ST_ICD9, "ICD9"});
        lines.push_back({ST_PROC_CODES, "PC"});
    }
    for (const TASK_TYPE type : {TT_DOWNLOAD, TT_UPDATE}) {
        headerPos_[type] = oMsgBox->AddMsg(headerText_[type], icqNone, 0);
        for (const Line& l : lines) {
            const int i = index(type, l.task);
            lineText_[i] = mLanguage::GetText(QString::fromLatin1(l.code), language_);
            linePos_[i] = oMsgBox->AddMsg(lineText_[i], icqTime, 0);
            lineIcon_[i] = icqTime;
        }
    }
    reported_.clear();

    mvarSyncData = CreateObject<CSyncData>(QStringLiteral("Nuvrel.CSyncData"));
    mvarSyncData->setListener(this);
    mvarSyncData->setEnableEvents(true);
    const bool completed = mvarSyncData->SyncAllData(blnSyncAll);
    // A run that stopped leaves no task looking as if it were still waiting or running.
    if (!completed && !cancel_) {
        for (int i = 0; i < 10; ++i)
            if (linePos_[i] > 0 && (lineIcon_[i] == icqTime || lineIcon_[i] == icqRun))
                showLine(i, icqStop);
    }
    return completed;
}

void CSyncDataInt::showLine(int i, int icon)
{
    oMsgBox->AddMsg(lineText_[i], icon, linePos_[i]);
    lineIcon_[i] = icon;
}

void CSyncDataInt::pumpEvents()
{
    QCoreApplication::processEvents();
    if (oMsgBox)
        oMsgBox->ProcessEvents();
}

void CSyncDataInt::OnTaskProgress(TASK_TYPE TaskTypeID, SYNC_TASKS TaskID, double Percent,
                                  bool& Cancel)
{
    pumpEvents();
    if (!cancel_) {
        const int icon = Percent == 0 ? icqTime : Percent == 100 ? icqOK : icqRun;
        const int i = index(TaskTypeID, TaskID);
        oMsgBox->ChangeProgressBar(Percent);
        showLine(i, icon);
    }
    Cancel = cancel_;
}

void CSyncDataInt::OnOverAllProgress(TASK_TYPE TaskTypeID, double Percent, bool& Cancel)
{
    pumpEvents();
    if (!cancel_)
        oMsgBox->AddMsg(headerText_[TaskTypeID] + QString::number(Percent) + QStringLiteral("%"),
                        icqNone, headerPos_[TaskTypeID]);
    Cancel = cancel_;
}

void CSyncDataInt::OnError(TASK_TYPE TaskTypeID, SYNC_TASKS TaskID, const QString& ErrorMessage)
{
    showLine(index(TaskTypeID, TaskID), icqStop);
    // One failure (a server that does not answer) strikes every task alike: its text goes
    // into the details once.
    if (reported_.contains(ErrorMessage))
        return;
    reported_ << ErrorMessage;
    oMsgBox->AddDetail(mLanguage::GetText(QStringLiteral("ES"), language_) + QStringLiteral("\n") +
                           ErrorMessage,
                       icqStop, true);
}

void CSyncDataInt::OnTransferring(bool& Cancel)
{
    pumpEvents();
    Cancel = cancel_;
}

void CSyncDataInt::CancelAction(int)
{
    cancel_ = true;
}
