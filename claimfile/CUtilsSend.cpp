// The run as a whole and the posting of the queue.
#include "claimfile/CUtils.h"

#include "claimfile/ProgressWindow.h"
#include "clearinghouse/CWebTransport.h"
#include "connector/CSettings.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/db/Values.h"
#include "platform/net/Connectivity.h"
#include "platform/xml/Xml.h"
#include "services/SettingsBracket.h"
#include "services/SharedServices.h"
#include "ui/wexlan/IconQualifier.h"

#include <QHostAddress>

#include <pugixml.hpp>

namespace {

const QString kDocumentPage = QStringLiteral("/QlvHIPAAEng/QlvDocFormSubmit.asp");

// A clearinghouse on this machine (the simulator, a local gateway) needs no Internet.
bool isLocalServer(const QString& serverName)
{
    QString host = serverName.section(QLatin1Char('/'), 0, 0);
    if (host.startsWith(QLatin1Char('['))) {
        host = host.mid(1, host.indexOf(QLatin1Char(']')) - 1);
    } else if (host.count(QLatin1Char(':')) == 1) {
        host = host.section(QLatin1Char(':'), 0, 0);
    }
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           QHostAddress(host).isLoopback();
}

} // namespace

void CUtils::EnsureInternetConnection()
{
    const auto settings = CreateObject<CSettings>(QStringLiteral("Trelkon.CSettings"));
    if (isLocalServer(settings->ServerName()) || net::isConnected())
        return;
    if (settings->LAN())
        throw MvError(kObjectErrorBase, QStringLiteral("InternetConnect"),
                      QStringLiteral("No LAN Internet connection found"));
    if (net::dialDefaultConnection())
        return;
    throw MvError(kObjectErrorBase, QStringLiteral("InternetConnect"),
                  QStringLiteral("Dial-Up connection couldn't be entablished"));
}

bool CUtils::SendAndReceive(bool blnSync)
{
    lngDocsPosted_ = 0;
    lngAcksReceived_ = 0;
    // The waits are read while the settings object is still held; the posting lets it go.
    firstPollWait_ = settings_.GetWaitMs(QString::fromLatin1(kFirstPollWaitKey), 6000);
    nextPollWait_ = settings_.GetWaitMs(QString::fromLatin1(kNextPollWaitKey), 4000);
    statusUpdateWait_ = settings_.GetWaitMs(QString::fromLatin1(kStatusUpdateWaitKey), 500);

    if (lngBatchesPrepared_ == 0) {
        oMsgBox_->AddMsg(QStringLiteral("Preparing Batch: ") + QStringLiteral(" 0 / 0"), icqOK);
        oMsgBox_->ChangeProgressBar(100);
    }
    EnsureInternetConnection();
    oMsgBox_->ChangeProgressBar(25);
    oMsgBox_->AddMsg(QStringLiteral("Establishing Internet Connection"), icqOK);
    oMsgBox_->ChangeProgressBar(0);
    oMsgBox_->AddMsg(QStringLiteral("Transmission in Progress"), icqNone);
    oMsgBox_->ProcessEvents();
    if (blnCancel_)
        return false;

    // A refused document must not keep the accepted ones from being answered: receiving
    // runs after every posting that was not cancelled, and the run still reports the
    // refusal as a failure.
    const bool posted = SendOutbox();
    if (blnCancel_)
        return false;
    if (lngStepTotal_ > 0) {
        if (posted)
            oMsgBox_->ChangeLastTo(icqOK);
    } else {
        oMsgBox_->AddMsg(QStringLiteral("Sending Message: ") + QStringLiteral(" 0 / 0"), icqOK);
        oMsgBox_->ChangeProgressBar(100);
    }

    oMsgBox_->ChangeProgressBar(5);
    oMsgBox_->ProcessEvents();
    if (blnCancel_)
        return false;
    if (!ReceiveReplies())
        return false;
    oMsgBox_->ProcessEvents();
    if (blnCancel_)
        return false;
    oMsgBox_->ChangeProgressBar(100);
    if (!posted)
        return false;

    if (!blnSync) {
        oMsgBox_->AddMsg(QStringLiteral("Transmission Completed."), icqNone);
        oMsgBox_->Pause(2000);
        oMsgBox_->CloseWindow();
        return true;
    }
    oMsgBox_->AddMsg(QStringLiteral("Transmission Completed,"), icqNone);
    oMsgBox_->AddMsg(QStringLiteral("Starting Synchronization..."), icqNone);
    oMsgBox_->ProcessEvents();
    if (blnCancel_)
        return false;
    oMsgBox_->Pause(3000);
    oMsgBox_->Clear(false);
    oMsgBox_->ProcessEvents();
    if (blnCancel_)
        return false;
    return SynchronizeReferenceData();
}

bool CUtils::SendOutbox()
{
    CWebTransport transport;
    QString serverName;
    bool ssl = true;
    {
        const auto settings = CreateObject<CSettings>(QStringLiteral("Trelkon.CSettings"));
        serverName = settings->ServerName();
        ssl = settings->SSL();
    }
    const int attempts = settings_.GetDocProcAttempts();
    QString password;
    {
        services::SettingsBracket bracket;
        password = services::GetAccountPassword();
        try {
            transport.setCAFile(services::ReadSetting(QStringLiteral("sCAFile")));
        } catch (const MvError&) {
        }
    }
    settings_.CloseSettings();
    transport.setSSL(ssl);
    transport.setServerName(serverName);
    transport.setUserName(strUserName_);
    transport.setPassword(password);
    transport.setPagePath(kDocumentPage);

    qint64 msgId = 0;
    QString docNo;
    bool accepted = false;
    try {
        // A document whose post was accepted but whose move to Message did not finish
        // must not go out twice: its marker says the clearinghouse has it.
        const auto markers = oSessionConnection_.query(
            QStringLiteral("SELECT MsgID, IncMsg FROM Message WHERE StatusID = 1 AND IncMsg IN "
                           "(SELECT MsgID FROM Outbox)"));
        for (int i = 0; i < markers.recordCount(); ++i) {
            const QVariant queued = markers.at(i, QStringLiteral("IncMsg"));
            db::Transaction transaction(oSessionConnection_);
            oSessionConnection_.execute(
                QStringLiteral("UPDATE Message SET StatusID = 2, IncMsg = 0, Body = (SELECT Body "
                               "FROM Outbox WHERE MsgID = ?) WHERE MsgID = ?"),
                {queued, markers.at(i, QStringLiteral("MsgID"))});
            oSessionConnection_.execute(QStringLiteral("DELETE FROM Outbox WHERE MsgID = ?"),
                                        {queued});
            transaction.commit();
        }

        auto all = oSessionConnection_.query(
            QStringLiteral("SELECT MsgID, Username, DocNo, DocID, Body, CreationDate, Errors "
                           "FROM Outbox ORDER BY MsgID"));
        std::vector<int> rows;
        for (int i = 0; i < all.recordCount(); ++i) {
            const QString owner = all.textAt(i, QStringLiteral("Username"));
            const QString no = all.textAt(i, QStringLiteral("DocNo"));
            // Only the account that queued a document may send it: the clearinghouse
            // would file it under whoever posts it.
            if (owner.compare(strUserName_, Qt::CaseInsensitive) != 0) {
                oMsgBox_->AddMsg(QStringLiteral("Message not sent: Document No. ") + no, icqWarn);
                oMsgBox_->AddDetail(QStringLiteral("Document No.: ") + no +
                                        QStringLiteral(" was queued by the account ") + owner +
                                        QStringLiteral(" and is sent only under that account."),
                                    icqWarn, true);
                continue;
            }
            const int errors = all.at(i, QStringLiteral("Errors")).toInt();
            if (attempts > 0 && errors >= attempts) {
                oMsgBox_->AddMsg(QStringLiteral("Message not sent: Document No. ") + no, icqWarn);
                oMsgBox_->AddDetail(QStringLiteral("Document No.: ") + no +
                                        QStringLiteral(" was refused %1 times and is not sent "
                                                       "again.")
                                            .arg(errors),
                                    icqWarn, true);
                continue;
            }
            rows.push_back(i);
        }

        lngStepTotal_ = int(rows.size());
        lngStepDone_ = 0;
        lngLinePos_ = 0;
        bool result = true;
        for (const int i : rows) {
            oMsgBox_->ProcessEvents();
            if (blnCancel_)
                return result;
            msgId = all.at(i, QStringLiteral("MsgID")).toLongLong();
            docNo = all.textAt(i, QStringLiteral("DocNo"));
            accepted = false;
            ++lngStepDone_;
            oMsgBox_->ChangeProgressBar(100.0 * lngStepDone_ / lngStepTotal_);
            lngLinePos_ = oMsgBox_->AddMsg(
                QStringLiteral("Sending Message: %1 / %2").arg(lngStepDone_).arg(lngStepTotal_),
                icqRun, lngLinePos_);

            // The marker goes in before the post, so that an acceptance is remembered even
            // when logging it fails afterwards.
            oSessionConnection_.execute(
                QStringLiteral("INSERT INTO Message (Username, DocNo, DocID, MsgDate, "
                               "CreationDate, StatusID, IncMsg) VALUES (?, ?, ?, ?, ?, 1, ?)"),
                {all.at(i, QStringLiteral("Username")), docNo, all.at(i, QStringLiteral("DocID")),
                 all.at(i, QStringLiteral("CreationDate")), db::dateTimeValue(now_()), msgId});
            const qint64 marker = oSessionConnection_.lastInsertId();
            auto dropMarker = [&] {
                oSessionConnection_.execute(QStringLiteral("DELETE FROM Message WHERE MsgID = ?"),
                                            {marker});
            };

            QString data = all.textAt(i, QStringLiteral("Body"));
            bool errorFlag = false;
            const bool sent = transport.Send(0, data, errorFlag);
            if (!sent || errorFlag) {
                dropMarker();
                if (CWebTransport::IsRefusedAccount(data)) {
                    oMsgBox_->CloseWindow();
                    throw MvError(kErrRefusedAccount, QString::fromLatin1(kRefusedAccountSource),
                                  QStringLiteral("ErrNo: 401"));
                }
                ReportSendError(lngStepDone_, msgId, docNo, data, false);
                result = false;
                continue;
            }
            QString text;
            bool ok = false;
            try {
                ok = ParseServerReply(data, text);
            } catch (const MvError&) {
                dropMarker();
                throw;
            }
            if (!ok) {
                dropMarker();
                ReportSendError(lngStepDone_, msgId, docNo, text, false);
                result = false;
                continue;
            }
            // Only accepted documents have acknowledgements to wait for.
            accepted = true;
            ++lngDocsPosted_;
            db::Transaction transaction(oSessionConnection_);
            oSessionConnection_.execute(
                QStringLiteral("UPDATE Message SET Body = ?, CreationDate = ?, StatusID = 2, "
                               "IncMsg = 0 WHERE MsgID = ?"),
                {all.at(i, QStringLiteral("Body")), db::dateTimeValue(now_()), marker});
            oSessionConnection_.execute(QStringLiteral("DELETE FROM Outbox WHERE MsgID = ?"),
                                        {msgId});
            transaction.commit();
        }
        return result;
    } catch (const MvError& e) {
        if (e.number() == kErrRefusedAccount && e.source() == QLatin1String(kRefusedAccountSource))
            throw;
        ReportSendError(lngStepDone_, msgId, docNo, e.description(), accepted);
        return false;
    }
}

bool CUtils::ParseServerReply(const QString& reply, QString& text)
{
    if (reply.isEmpty()) {
        text = QStringLiteral("Blank Server Response.");
        return false;
    }
    pugi::xml_document doc;
    QString reason;
    if (!xml::loadText(doc, reply, &reason) || !doc.document_element()) {
        text = reason.isEmpty() ? QStringLiteral("The server's reply is not XML.") : reason;
        return false;
    }
    const auto root = doc.document_element();
    if (!xml::hasAttr(root, QStringLiteral("EC")) || !xml::hasAttr(root, QStringLiteral("ED")))
        throw MvError(kErrInvalidPostReply, QStringLiteral("ParseServerReply"),
                      QStringLiteral("Invalid Server Response: the reply does not say whether the "
                                     "document was accepted."));
    text = xml::attr(root, QStringLiteral("ED"));
    return xml::attr(root, QStringLiteral("EC")) == QLatin1String("0");
}

void CUtils::ReportSendError(int messageNo, qint64 msgId, const QString& docNo,
                             const QString& description, bool blnSent)
{
    QString detail = QStringLiteral("Error sending messages");
    if (!docNo.isEmpty())
        detail += QStringLiteral(". Document No.: ") + docNo;
    detail += QStringLiteral("\nDescription: ") + description;
    if (blnSent)
        detail += QStringLiteral("\nMessage was sent successfully, but there was an error\n"
                                 "login it to the database.");
    if (messageNo < 1)
        oMsgBox_->ChangeLastTo(icqStop);
    else
        oMsgBox_->AddMsg(QStringLiteral("Error sending message: %1").arg(messageNo), icqWarn);
    oMsgBox_->AddDetail(detail, icqStop, true);
    if (msgId == 0 || blnSent)
        return;
    try {
        oSessionConnection_.execute(
            QStringLiteral("UPDATE Outbox SET Errors = COALESCE(Errors, 0) + 1 WHERE MsgID = ?"),
            {msgId});
    } catch (const MvError&) {
        // The failure is already on screen; the count is only a limit on retries.
    }
}
