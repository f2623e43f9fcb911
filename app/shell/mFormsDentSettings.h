#pragma once

#include <QDate>
#include <QString>

// The main program's typed settings accessors and its number generators. Every accessor
// opens the counted settings bracket for itself, so it works inside or outside a caller's
// bracket; a caller groups several reads in one bracket to see one copy of the file.
namespace mFormsDentSettings {

void OpenSettings();
void CloseSettings();
QString ReadSetting(const QString& key);
void WriteSetting(const QString& key, const QString& value);
void DeleteLastSyncDate();

// Readers without a default raise the missing-key error.
QString GetConnectionString();
void SetConnectionString(const QString& value);
QString GetLastSyncDate();
QString GetDefaultETIN();
QString GetAccountPassword();

QString GetCHIdentifier();
void SetCHIdentifier(const QString& value);

// Ten digits; with advance the following number is stored. Never blank, and never a
// number that a claim carries while the database can be read.
QString NextClaimNumber(bool advance);
void SetClaimNoIndex(const QString& value);
// The day ("YYYYMMDD") and a three-digit daily sequence.
QString NextBatchNumber(bool advance);
void SetBatchNoIndex(const QString& value);
QString NextInterchangeNumber(bool advance);
void SetInterchangeControlNoIndex(const QString& value);

bool GetAutoGenBatchNo();
void SetAutoGenBatchNo(bool value);
QString GetLastUpdateCheck();
void SetLastUpdateCheck(const QString& value);
qint32 GetTrackingRecCount();
void SetTrackingRecCount(qint32 value);
QString GetLastBatchStatusUpd();
void SetLastBatchStatusUpd(const QString& value);
bool GetUseSavedTBSett();
void SetUseSavedTBSett(bool value);
qint32 GetNumOfDecimal();
void SetNumOfDecimal(qint32 value);
bool GetAskPrintAfterSave();
void SetAskPrintAfterSave(bool value);
qint32 GetPrintFormType();
void SetPrintFormType(qint32 value);
qint32 GetSyncAtStartUp();
void SetSyncAtStartUp(qint32 value);
qint32 GetSyncAfterSendRecv();
void SetSyncAfterSendRecv(qint32 value);
qint32 GetSyncAtExiting();
void SetSyncAtExiting(qint32 value);
qint32 GetSendRecvAtStartUp();
void SetSendRecvAtStartUp(qint32 value);
qint32 GetSendRecvAtExiting();
void SetSendRecvAtExiting(qint32 value);

// The support text of the error box, "@vbCrLf@" turned into CR LF.
QString GetErrContactMsg();
extern const QString kBuiltInErrContactMsg;

// Top, bottom, left and right margin in inches; a piece that is missing or does not
// convert leaves its argument as it was.
void ReadAdaMargins(double& top, double& bottom, double& left, double& right);
void WriteAdaMargins(const QString& text);
// Type 1: the black-and-white form's layout, type 0: the preprinted form's; else "".
QString PrintLayoutFile(int type);

QString GetWebsiteAddress();
QString GetWebsiteName();
QString GetHIPAAAddress();
QString GetInfoBarAddress();
void SetPrivateBrand(const QString& value);

// The day the batch numbers and the update check count from; tests set it.
void setToday(const QDate& day); // an invalid date restores the clock
QDate today();

} // namespace mFormsDentSettings
