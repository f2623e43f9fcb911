// The run as a whole and the posting of the queue.
#include "claimfile/CUtils.h"

#include "claimfile/ProgressWindow.h"
#include "clearinghouse/CWebTransport.h"
#include "clearinghouse/PostReply.h"
#include "connector/CSettings.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/db/Values.h"
#include "platform/net/Connectivity.h"
#include "platform/xml/Xml.h"
#include "services/SettingsBracket.h"
#include "services/SharedServices.h"
#include "ui/wexlan/IconQualifier.h"

#include <QHostAddress>

#include <map>
#include <optional>

#include <pugixml.hpp>

namespace {

const QString kDocumentPage = QStringLiteral("/QlvHIPAAEng/QlvDocFormSubmit.asp");
const QString kWayOut =
    QStringLiteral("\nTo send its claims again, choose Mark as Saved on one of them in Claims "
                   "Tracking: the next Send/Receive sends the batch anew under this account.");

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
        if (showHeldDocuments())
            return true;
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

bool CUtils::showHeldDocuments()
{
    // Documents that were not sent must not vanish with a window that closes by itself:
    // the window stays until the user has read why and closes it.
    if (lngDocsHeld_ == 0)
        return false;
    oMsgBox_->AddMsg(lngDocsHeld_ == 1
                         ? QStringLiteral("1 queued document was not sent: see View Detail...")
                         : QStringLiteral("%1 queued documents were not sent: see View Detail...")
                               .arg(lngDocsHeld_),
                     icqWarn);
    oMsgBox_->EnableClose();
    return true;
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
    // The window's Cancel ends a post that is still on the wire; its outcome is unknown,
    // so it counts as any failed transfer.
    transport.setCancelCheck([this] {
        oMsgBox_->ProcessEvents();
        return blnCancel_;
    });

    qint64 msgId = 0;
    QString docNo;
    bool accepted = false;
    try {
        // A marker is a Message row (StatusID 1, IncMsg the Outbox MsgID) written before a
        // document's first post. It stays until the clearinghouse has answered that post
        // with an acceptance: while it stands, the document may be at the clearinghouse,
        // so the duplicate answer to a later post of the same interchange is its acceptance.
        std::map<qint64, qint64> markers;
        {
            const auto rows = oSessionConnection_.query(QStringLiteral(
                "SELECT MsgID, IncMsg FROM Message WHERE StatusID = 1 ORDER BY MsgID"));
            for (int i = 0; i < rows.recordCount(); ++i)
                markers[rows.at(i, QStringLiteral("IncMsg")).toLongLong()] =
                    rows.at(i, QStringLiteral("MsgID")).toLongLong();
        }

        auto all = oSessionConnection_.query(
            QStringLiteral("SELECT MsgID, Username, DocNo, DocID, Body, CreationDate, Errors "
                           "FROM Outbox ORDER BY MsgID"));
        std::vector<int> rows;
        lngDocsHeld_ = 0;
        const auto hold = [&](const QString& no, const QString& why) {
            ++lngDocsHeld_;
            oMsgBox_->AddMsg(QStringLiteral("Message not sent: Document No. ") + no, icqWarn);
            oMsgBox_->AddDetail(QStringLiteral("Document No.: ") + no + why + kWayOut, icqWarn,
                                true);
        };
        for (int i = 0; i < all.recordCount(); ++i) {
            const QString owner = all.textAt(i, QStringLiteral("Username"));
            const QString no = all.textAt(i, QStringLiteral("DocNo"));
            // Only the account that queued a document may send it: the clearinghouse
            // would file it under whoever posts it.
            if (owner.compare(strUserName_, Qt::CaseInsensitive) != 0) {
                hold(no, QStringLiteral(" was queued by the clearinghouse account ") + owner +
                             QStringLiteral(" and is sent only under that account."));
                continue;
            }
            const int errors = all.at(i, QStringLiteral("Errors")).toInt();
            if (attempts > 0 && errors >= attempts) {
                hold(no, QStringLiteral(" was refused by the clearinghouse %1 times and is not "
                                        "sent again.")
                             .arg(errors));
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

            const auto known = markers.find(msgId);
            const bool postedBefore = known != markers.end();
            qint64 marker = postedBefore ? known->second : 0;
            if (!postedBefore) {
                oSessionConnection_.execute(
                    QStringLiteral("INSERT INTO Message (Username, DocNo, DocID, MsgDate, "
                                   "CreationDate, StatusID, IncMsg) VALUES (?, ?, ?, ?, ?, 1, ?)"),
                    {all.at(i, QStringLiteral("Username")), docNo,
                     all.at(i, QStringLiteral("DocID")), all.at(i, QStringLiteral("CreationDate")),
                     db::dateTimeValue(now_()), msgId});
                marker = oSessionConnection_.lastInsertId();
                markers[msgId] = marker;
            }
            // Only an answer that the clearinghouse did not take the document lets the
            // marker of this post go.
            const auto notTaken = [&] {
                if (postedBefore)
                    return;
                oSessionConnection_.execute(QStringLiteral("DELETE FROM Message WHERE MsgID = ?"),
                                            {marker});
                markers.erase(msgId);
            };

            QString data = all.textAt(i, QStringLiteral("Body"));
            bool errorFlag = false;
            const bool sent = transport.Send(0, data, errorFlag);
            if (!sent || errorFlag) {
                if (CWebTransport::IsRefusedAccount(data)) {
                    notTaken();
                    oMsgBox_->CloseWindow();
                    throw MvError(kErrRefusedAccount, QString::fromLatin1(kRefusedAccountSource),
                                  QStringLiteral("ErrNo: 401"));
                }
                // A server error, a time-out or a dropped connection says nothing about the
                // document: it is posted again next time and the attempt is not counted.
                ReportSendError(lngStepDone_, 0, docNo, data, false);
                result = false;
                continue;
            }
            QString text;
            std::optional<QString> code;
            const bool acceptedNow = ParseServerReply(data, text, &code);
            text = transport.ErrorExcerpt(text);
            if (!acceptedNow) {
                const bool duplicate =
                    code == QLatin1String(postreply::kDuplicateInterchange) && postedBefore;
                if (!duplicate) {
                    // A blank or unreadable reply is no refusal either.
                    const bool refused = code.has_value();
                    if (refused)
                        notTaken();
                    ReportSendError(lngStepDone_, refused ? msgId : 0, docNo, text, false);
                    result = false;
                    continue;
                }
            } else {
                // Only a first acceptance has an acknowledgement still to come.
                ++lngDocsPosted_;
            }
            accepted = true;
            db::Transaction transaction(oSessionConnection_);
            oSessionConnection_.execute(
                QStringLiteral("UPDATE Message SET Body = ?, CreationDate = ?, StatusID = 2, "
                               "IncMsg = 0 WHERE MsgID = ?"),
                {all.at(i, QStringLiteral("Body")), db::dateTimeValue(now_()), marker});
            oSessionConnection_.execute(
                QStringLiteral("DELETE FROM Message WHERE StatusID = 1 AND IncMsg = ?"), {msgId});
            oSessionConnection_.execute(QStringLiteral("DELETE FROM Outbox WHERE MsgID = ?"),
                                        {msgId});
            transaction.commit();
            markers.erase(msgId);
        }
        return result;
    } catch (const MvError& e) {
        if (e.number() == kErrRefusedAccount && e.source() == QLatin1String(kRefusedAccountSource))
            throw;
        // A local failure, or a reply that says nothing, is no refusal: not counted.
        ReportSendError(lngStepDone_, 0, docNo, e.description(), accepted);
        return false;
    }
}

bool CUtils::ParseServerReply(const QString& reply, QString& text, std::optional<QString>* code)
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
    const QString ec = xml::attr(root, QStringLiteral("EC"));
    if (code)
        *code = ec;
    return ec == QLatin1String(postreply::kAccepted);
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
