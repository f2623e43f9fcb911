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
    p.failOnMessageError = true;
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

void appendIds(pugi::xml_node parent, const PendingList& pending)
{
    auto list = xml::appendElement(parent, QStringLiteral("MsgIDs"));
    for (const auto& m : pending) {
        auto msg = xml::appendElement(list, QStringLiteral("Msg"));
        xml::setAttr(msg, QStringLiteral("ID"), m.id);
        if (!m.fileName.isNull())
            xml::setAttr(msg, QStringLiteral("sFileName"), m.fileName);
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

// The reply's root when the reply is good: well-formed, its EC 0 where the policy reads it,
// its MoreMsgs a flag. Anything else is the error of the exchange.
pugi::xml_node checkReply(const Policy& policy, const Run& transport, pugi::xml_document& reply,
                          const QString& data, bool& more)
{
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
    return root;
}

} // namespace

bool run(const Policy& policy, const Account& account, Client& client, int& fileCount,
         PendingList* pendingIn)
{
    pugi::xml_document request;
    auto rq = request.append_child("RQ");
    auto rh = rq.append_child("RH");
    xml::setAttr(rh, QStringLiteral("UN"), account.userName);
    xml::setAttr(rh, QStringLiteral("SZ"), policy.pageSize);
    xml::setAttr(rh, QStringLiteral("MM"), QStringLiteral("True"));
    xml::setAttr(rh, QStringLiteral("CP"), QStringLiteral("1"));

    PendingList pending = pendingIn ? *pendingIn : PendingList();
    // Ids of this exchange that were handled: a failure from here on acknowledges them.
    bool handledInExchange = false;
    Run transport(account, client);
    // Failed tries of each message in this run, by id (by text for one without an id).
    QHash<QString, int> attempts;

    auto keepPending = [&](bool changed) {
        if (pendingIn)
            *pendingIn = pending;
        if (changed)
            client.pendingChanged(pending);
    };
    auto addPending = [&](const QString& id, const QString& fileName) {
        pending << PendingMessage{id, fileName};
        keepPending(true);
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
                keepPending(false);
                return false;
            }
            appendIds(rq, pending);
            QString data;
            if (!transport.send(request, data)) {
                if (transport.cancelled()) {
                    removeIdLists(rq);
                    keepPending(false);
                    return false;
                }
                throw MvError(kObjectErrorBase + kErrSendFailed, policy.sendErrorSource,
                              policy.sendErrorText);
            }

            pugi::xml_document reply;
            const auto root = checkReply(policy, transport, reply, data, more);
            // The server took the acknowledgements only now.
            pending.clear();
            keepPending(true);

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
                keepPending(false);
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
                        addPending(id, QString());
                        addedPending = true;
                    }
                    QString fileName;
                    const bool goOn = client.handleMessage(id, envelope, fileName);
                    if (!goOn)
                        return false; // a cancelled save is not acknowledged
                    if (!policy.pendingBeforeHandling)
                        addPending(id, fileName);
                    handledInExchange = true;
                    ++progress;
                } catch (const MvError& e) {
                    if (isLocalFailure(e) || policy.failOnMessageError)
                        throw;
                    // Not acknowledged: the server lists it again.
                    if (addedPending) {
                        pending.removeLast();
                        keepPending(true);
                    }
                    if (++tries < policy.maxAttempts) {
                        ++progress;
                        continue;
                    }
                    if (client.setAside(id, xml::saveText(child), e) && hasId) {
                        addPending(id, QString());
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
            appendIds(rq, pending);
            QString data;
            try {
                bool ignoredMore = false;
                pugi::xml_document reply;
                if (transport.send(request, data)) {
                    checkReply(policy, transport, reply, data, ignoredMore);
                    pending.clear();
                    keepPending(true);
                }
            } catch (const MvError&) {
                // The run's own error is the one to report; the ids stay pending.
            }
        }
        throw;
    }
    client.endReceiving();
    return true;
}

} // namespace msglist
