#include "claimfile/CUtils.h"

#include "claimfile/BatchInterchangeBuilder.h"
#include "claimfile/ClaimDocumentWriter.h"
#include "claimfile/ProgressWindow.h"
#include "connector/CSettings.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/db/Values.h"
#include "services/SettingsBracket.h"
#include "services/SharedServices.h"

#include "ui/wexlan/IconQualifier.h"

#include <memory>

namespace {

QString& processAppTitle()
{
    static QString s;
    return s;
}

const QString kGenerateSource = QStringLiteral("GenerateXMLX12");

} // namespace

namespace vasquil {
void registerClasses()
{
    if (!ObjectRegistry::instance().contains(QString::fromLatin1(kCUtilsClassName)))
        RegisterClass<ICUtils>(QString::fromLatin1(kCUtilsClassName),
                               [] { return std::make_shared<CUtils>(); });
}
} // namespace vasquil

namespace {
const bool registered = (vasquil::registerClasses(), true);
}

CUtils::CUtils() : now_([] { return QDateTime::currentDateTime(); })
{
    // The connector settings go first: they may write the file as they load, and our
    // settings object must read it after that.
    strUserName_ = CreateObject<CSettings>(QStringLiteral("Trelkon.CSettings"))->UserName();
    map_.LoadVariableMap();
    settings_.OpenSettings();
    oSessionConnection_.open(services::GetConnectionString());

    oMsgBox_ = ProgressWindow::create();
    oMsgBox_->setCancelHandler([this] { blnCancel_ = true; });
    oMsgBox_->setDetailsAsMsgBox(true);
    oMsgBox_->setManualProgressBar(true);
    oMsgBox_->setFormTitle(processAppTitle());
    oMsgBox_->Clear(false);
    oMsgBox_->EnableClose();
    oMsgBox_->ChangeProgressBar(5);
    oMsgBox_->AddMsg(QStringLiteral("Starting Transmission"), icqNone);
}

CUtils::~CUtils()
{
    oSessionConnection_.close();
    settings_.CloseSettings();
    // A window still open stays for the user to read and close.
    try {
        if (oMsgBox_) {
            oMsgBox_->setCancelHandler({});
            oMsgBox_->EnableClose();
        }
    } catch (...) {
    }
}

QString CUtils::AppName() const
{
    return ClaimDocumentWriter::appName();
}
void CUtils::setAppName(const QString& name)
{
    ClaimDocumentWriter::setAppName(name);
}
QString CUtils::AppTitle() const
{
    return processAppTitle();
}
void CUtils::setAppTitle(const QString& title)
{
    processAppTitle() = title;
    oMsgBox_->setFormTitle(title);
}
QString CUtils::AppVersion() const
{
    return ClaimDocumentWriter::appVersion();
}
void CUtils::setAppVersion(const QString& version)
{
    ClaimDocumentWriter::setAppVersion(version);
}

void CUtils::GenerateXMLX12(int BatchID, const QString& BatchNo, int BatchCount)
{
    ++lngBatchesPrepared_;
    if (BatchCount > 0)
        oMsgBox_->ChangeProgressBar(100.0 * lngBatchesPrepared_ / BatchCount);
    lngLinePos_ = oMsgBox_->AddMsg(
        QStringLiteral("Preparing Batch: %1 / %2").arg(lngBatchesPrepared_).arg(BatchCount), icqRun,
        lngLinePos_);
    oMsgBox_->ProcessEvents();
    if (blnCancel_)
        return;

    ClaimDocumentWriter writer;
    writer.OpenClaimDocument(strUserName_);
    BatchInterchangeBuilder builder(writer, map_, settings_, &oSessionConnection_);
    builder.setClock(now_);
    QString controlNo;
    try {
        builder.BuildBatchInterchange(BatchID, controlNo);
    } catch (const MvError& e) {
        if (e.number() == kErrInconsistentBatch) {
            oMsgBox_->ChangeLastTo(icqStop);
            oMsgBox_->Pause(500);
            oMsgBox_->CloseWindow();
            throw MvError(kErrInconsistentBatch, kGenerateSource,
                          QStringLiteral("Inconsistent batch: '") + BatchNo +
                              QStringLiteral("', \nplease save all claims in this batch and try "
                                             "again."));
        }
        throw;
    }

    // The queued document and the statuses that say it is queued go together: a document
    // in Outbox whose claims still read "S" would be sent twice.
    const QVariant now = db::dateTimeValue(now_());
    db::Transaction transaction(oSessionConnection_);
    oSessionConnection_.execute(
        QStringLiteral("INSERT INTO Outbox (Username, DocNo, DocID, Body, CreationDate, Errors) "
                       "VALUES (?, ?, 1, ?, ?, 0)"),
        {strUserName_, BatchNo, writer.DocumentText(), now});
    oSessionConnection_.execute(
        QStringLiteral("UPDATE Claims SET Status = 'W', StatusDate = ?, "
                       "InterchangeControlNumber = ? WHERE BatchID = ? AND Status = 'S'"),
        {now, controlNo, BatchID});
    oSessionConnection_.execute(
        QStringLiteral("UPDATE ClaimBatches SET StatusDate = ?, Status = 'W', "
                       "InterchangeControlNumber = ?, FileReportXML = NULL WHERE BatchID = ?"),
        {now, controlNo, BatchID});
    transaction.commit();

    if (lngBatchesPrepared_ == BatchCount)
        oMsgBox_->ChangeLastTo(icqOK);
}
