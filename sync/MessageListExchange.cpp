#include "sync/MessageListExchange.h"

#include "clearinghouse/CEnvelope.h"
#include "clearinghouse/CWebTransport.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/xml/Xml.h"

#include <QHash>
#include <QStringList>

#include <pugixml.hpp>

#include <limits>

namespace msglist {

Policy Policy::connectorEngine()
{
    Policy p;
    p.pageSize = QStringLiteral("250");
    p.readErrorCode = true;
    p.pendingBeforeHandling = false;
    p.countBeforeReplyEvent = true;
    p.loadAsXml = true;
    p.acknowledgeOnFailure = true;
    p.sendErrorSource = QStringLiteral("CFileTransfer.ReceiveFiles");
    p.sendErrorText = QStringLiteral("Error Connecting to Server!");
    p.errorCodeSource = QStringLiteral("CFileTransfer.ReceiveFiles");
    return p;
}

Policy Policy::messageReceiving()
{
    Policy p;
    p.pageSize = QStringLiteral("200");
    p.sendErrorSource = QStringLiteral("CReceiveFiles");
    p.sendErrorText = QStringLiteral("Error receiving files from Server!");
    return p;
}

bool parseMoreFlag(const QString& value, bool& more)
{
    const QString v = value.trimmed();
    if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        more = true;
        return true;
    }
    if (v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        more = false;
        return true;
    }
    bool ok = false;
    const double number = v.toDouble(&ok);
    if (!ok)
        return false;
    more = number != 0;
    return true;
}

bool isLocalFailure(const MvError& error)
{
    return error.number() == db::kDatabaseError || error.number() == kObjectErrorBase + 203;
}

namespace {

void appendIds(pugi::xml_node parent, const QStringList& ids, const QStringList& fileNames)
{
    auto list = xml::appendElement(parent, QStringLiteral("MsgIDs"));
    for (int i = 0; i < ids.size(); ++i) {
        auto msg = xml::appendElement(list, QStringLiteral("Msg"));
        xml::setAttr(msg, QStringLiteral("ID"), ids[i]);
        if (i < fileNames.size() && !fileNames[i].isNull())
            xml::setAttr(msg, QStringLiteral("sFileName"), fileNames[i]);
    }
}

void removeIdLists(pugi::xml_node rq)
{
    while (auto n = rq.child("MsgIDs"))
        rq.remove_child(n);
}

class Run
{
public:
    Run(const Account& account, Client& client)
    {
        transport_.setCancelCheck([&client] {
            bool cancel = false;
            client.transferring(cancel);
            return cancel;
        });
        transport_.setPagePath(QString::fromLatin1(kPagePath));
        transport_.setPassword(account.password);
        transport_.setSSL(account.ssl);
        transport_.setServerName(account.serverName);
        transport_.setUserName(account.userName);
        if (!account.caFile.isEmpty())
            transport_.setCAFile(account.caFile);
    }

    bool send(const pugi::xml_document& request, QString& data)
    {
        data = xml::saveText(request.document_element());
        bool errorFlag = false;
        const bool sent = transport_.Send(1, data, errorFlag);
        return sent && !errorFlag;
    }
    bool cancelled() const { return transport_.Cancelled(); }
    QString excerpt(const QString& reply) const { return transport_.ErrorExcerpt(reply); }

private:
    CWebTransport transport_;
};

} // namespace

bool run(const Policy& policy, const Account& account, Client& client, int& fileCount,
         QStringList* pendingIds)
{
    pugi::xml_document request;
    auto rq = request.append_child("RQ");
    auto rh = rq.append_child("RH");
    xml::setAttr(rh, QStringLiteral("UN"), account.userName);
    xml::setAttr(rh, QStringLiteral("SZ"), policy.pageSize);
    xml::setAttr(rh, QStringLiteral("MM"), QStringLiteral("True"));
    xml::setAttr(rh, QStringLiteral("CP"), QStringLiteral("1"));

    QStringList pending = pendingIds ? *pendingIds : QStringList();
    QStringList pendingNames;
    while (pendingNames.size() < pending.size())
        pendingNames << QString();
    // Ids of this exchange that were handled: a failure from here on acknowledges them.
    bool handledInExchange = false;
    Run transport(account, client);
    // Failed tries of each message in this run, by id (by text for one without an id).
    QHash<QString, int> attempts;

    auto keepPending = [&] {
        if (pendingIds)
            *pendingIds = pending;
    };

    try {
        bool more = true;
        int exchanges = 0;
        while (more) {
            if (++exchanges > policy.maxExchanges)
                throw MvError(kObjectErrorBase + kErrTooManyExchanges, policy.sendErrorSource,
                              QStringLiteral("The server kept announcing more messages; "
                                             "receiving stopped after %1 requests.")
                                  .arg(policy.maxExchanges));
            bool cancel = false;
            client.beforeRequest(cancel);
            if (cancel) {
                keepPending();
                return false;
            }
            appendIds(rq, pending, pendingNames);
            QString data;
            if (!transport.send(request, data)) {
                if (transport.cancelled()) {
                    removeIdLists(rq);
                    keepPending();
                    return false;
                }
                throw MvError(kObjectErrorBase + kErrSendFailed, policy.sendErrorSource,
                              policy.sendErrorText);
            }
            pending.clear();
            pendingNames.clear();
            keepPending();

            pugi::xml_document reply;
            // The reply is taken apart without recursion at any depth; each message's own
            // envelope is held to the bound when it loads, so one deep message is set aside
            // instead of failing every run.
            if (!xml::loadText(reply, data, nullptr, std::numeric_limits<int>::max()) ||
                !reply.document_element())
                throw MvError(kObjectErrorBase + kErrInvalidResponse,
                              QStringLiteral("CFileTransfer.ReceiveFiles"),
                              QStringLiteral("Invalid Server Response"));
            const auto root = reply.document_element();
            if (policy.readErrorCode && xml::hasAttr(root, QStringLiteral("EC"))) {
                bool ok = false;
                const int ec = xml::attr(root, QStringLiteral("EC")).trimmed().toInt(&ok);
                if (!ok)
                    throw MvError(kObjectErrorBase + kErrSendFailed, QStringLiteral("ReceiveFiles"),
                                  transport.excerpt(data));
                if (ec != 0)
                    throw MvError(ec, policy.errorCodeSource,
                                  QStringLiteral("ReceiveFiles = ") +
                                      transport.excerpt(xml::attr(root, QStringLiteral("ED"))) +
                                      QStringLiteral("\r\nPlease visit our Online Support Center "
                                                     "at the clearinghouse's web site "));
            }
            if (!xml::hasAttr(root, QStringLiteral("MoreMsgs")) ||
                !parseMoreFlag(xml::attr(root, QStringLiteral("MoreMsgs")), more))
                throw MvError(kObjectErrorBase + kErrSendFailed, QStringLiteral("ReceiveFiles"),
                              QStringLiteral("Invalid Server Response: no message flag"));

            int listed = 0;
            for (auto child = root.first_child(); child; child = child.next_sibling())
                if (child.type() == pugi::node_element)
                    ++listed;
            if (policy.countBeforeReplyEvent)
                fileCount += listed;
            cancel = false;
            client.afterReply(listed, more, cancel);
            if (!policy.countBeforeReplyEvent)
                fileCount += listed;
            if (cancel) {
                keepPending();
                return false;
            }

            // Messages handled, tried or set aside in this exchange.
            int progress = 0;
            for (auto child = root.first_child(); child; child = child.next_sibling()) {
                if (child.type() != pugi::node_element)
                    continue;
                const bool hasId = xml::hasAttr(child, QStringLiteral("MsgID"));
                const QString id = xml::attr(child, QStringLiteral("MsgID"));
                int& tries = attempts[hasId ? QStringLiteral("#") + id : xml::saveText(child)];
                if (tries >= policy.maxAttempts)
                    continue; // set aside but not acknowledged: skipped from now on
                bool addedPending = false;
                try {
                    if (!hasId)
                        throw MvError(kObjectErrorBase + kErrInvalidResponse,
                                      QStringLiteral("CFileTransfer.ReceiveFiles"),
                                      QStringLiteral("Invalid Server Response: a message has no "
                                                     "MsgID"));
                    const auto envelopeNode = child.child("Envelope");
                    CEnvelope envelope;
                    const QString envelopeText =
                        envelopeNode ? xml::saveText(envelopeNode) : QString();
                    const bool loaded =
                        envelopeNode && (policy.loadAsXml ? envelope.LoadXML(envelopeText)
                                                          : envelope.LoadEnvelope(envelopeText));
                    if (!loaded)
                        throw MvError(kObjectErrorBase + kErrInvalidEnvelope,
                                      QStringLiteral("CFileTransfer"),
                                      QStringLiteral("Invalid Envelope Info"));
                    if (policy.pendingBeforeHandling) {
                        pending << id;
                        pendingNames << QString();
                        addedPending = true;
                        keepPending();
                    }
                    QString fileName;
                    const bool goOn = client.handleMessage(id, envelope, fileName);
                    if (!policy.pendingBeforeHandling) {
                        pending << id;
                        pendingNames << fileName;
                        keepPending();
                    }
                    handledInExchange = true;
                    ++progress;
                    if (!goOn)
                        return false;
                } catch (const MvError& e) {
                    if (isLocalFailure(e))
                        throw;
                    // Not acknowledged: the server lists it again.
                    if (addedPending) {
                        pending.removeLast();
                        pendingNames.removeLast();
                        keepPending();
                    }
                    if (++tries < policy.maxAttempts) {
                        ++progress;
                        continue;
                    }
                    if (client.setAside(id, xml::saveText(child), e) && hasId) {
                        pending << id;
                        pendingNames << QString();
                        keepPending();
                        handledInExchange = true;
                        ++progress;
                    }
                }
            }

            xml::setAttr(rh, QStringLiteral("MM"),
                         more ? QStringLiteral("True") : QStringLiteral("False"));
            // Only messages that can make no progress: nothing more to fetch, unless the
            // ids taken still need their acknowledgement.
            if (listed >= 1 && progress == 0 && pending.isEmpty())
                break;
            if (listed >= 1) {
                more = true;
                removeIdLists(rq);
                cancel = false;
                client.markedDownloaded(cancel);
                if (cancel)
                    return false;
            }
            handledInExchange = false;
        }
    } catch (const MvError&) {
        if (policy.acknowledgeOnFailure && handledInExchange && !pending.isEmpty()) {
            removeIdLists(rq);
            appendIds(rq, pending, pendingNames);
            QString ignored;
            if (transport.send(request, ignored)) {
                pending.clear();
                keepPending();
            }
        }
        throw;
    }
    client.endReceiving();
    return true;
}

} // namespace msglist
