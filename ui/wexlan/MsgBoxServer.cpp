#include "ui/wexlan/MsgBoxServer.h"

#include "platform/com/MvError.h"
#include "ui/wexlan/WexlanProtocol.h"
#include "ui/wexlan/frmMsgBox.h"

#include <QJsonArray>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
const QString kSource = QStringLiteral("Wexlan");
}

MsgBoxServer::MsgBoxServer(QString name, int closeDelayMs, int idleMs, int firstIdleMs,
                           QObject* parent)
    : QObject(parent), name_(std::move(name)), closeDelayMs_(qMax(closeDelayMs, 0)),
      server_(new QLocalServer(this)), idleMs_(qMax(idleMs, 0))
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &MsgBoxServer::onNewConnection);
    idleTimer_.setSingleShot(true);
    idleTimer_.setInterval(firstIdleMs < 0 ? idleMs_ : firstIdleMs);
    connect(&idleTimer_, &QTimer::timeout, this, [this] {
        if (clients_.isEmpty() && !(window_ && window_->isVisible()))
            emit idle();
    });
}

MsgBoxServer::~MsgBoxServer()
{
    if (registered_)
        wexlan::unregisterInProcessServer(name_);
    for (auto it = clients_.begin(); it != clients_.end(); ++it)
        if (it->socket)
            it->socket->disconnect(this);
    server_->close();
}

bool MsgBoxServer::listen(bool* otherServer)
{
    if (otherServer)
        *otherServer = false;
    if (!server_->listen(name_)) {
        if (server_->serverError() != QAbstractSocket::AddressInUseError)
            return false;
        QLocalSocket probe;
        probe.connectToServer(name_);
        if (probe.waitForConnected(500)) {
            probe.disconnectFromServer();
            if (otherServer)
                *otherServer = true;
            return false;
        }
        // A socket file left by a server that died.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_))
            return false;
    }
    wexlan::registerInProcessServer(name_);
    registered_ = true;
    checkIdle();
    return true;
}

QString MsgBoxServer::errorString() const
{
    return server_->errorString();
}

QString MsgBoxServer::fullServerName() const
{
    return server_->fullServerName();
}

frmMsgBox* MsgBoxServer::window()
{
    if (!window_) {
        window_ = std::make_unique<frmMsgBox>();
        connect(window_.get(), &frmMsgBox::cancelRequested, this, &MsgBoxServer::broadcastCancel);
        connect(window_.get(), &frmMsgBox::unloaded, this, &MsgBoxServer::checkIdle);
    }
    return window_.get();
}

void MsgBoxServer::onNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!wexlan::peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The window object comes with the first client of the process.
        window();
        clients_.insert(socket, Client{socket, {}, false, {}});
        window_->setOrphaned(false);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this,
                [this, socket] { onDisconnected(socket); });
        idleTimer_.stop();
        idleTimer_.setInterval(idleMs_);
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void MsgBoxServer::onReadyRead(QLocalSocket* socket)
{
    auto it = clients_.find(socket);
    if (it == clients_.end())
        return;
    it->buffer += socket->readAll();
    it->queue += wexlan::takeMessages(it->buffer);
    if (it->buffer.size() > wexlan::kMaxLineBytes ||
        it->queue.size() > wexlan::kMaxQueuedRequests) {
        socket->abort();
        return;
    }
    serve(*it);
}

void MsgBoxServer::onDisconnected(QLocalSocket* socket)
{
    clients_.remove(socket);
    socket->deleteLater();
    checkIdle();
}

void MsgBoxServer::serve(Client& client)
{
    while (!client.busy && !client.queue.isEmpty() && client.socket) {
        const QJsonObject request = client.queue.takeFirst();
        const QJsonValue id = request.value(QStringLiteral("id"));
        const QString op = request.value(QStringLiteral("op")).toString();
        if (op == QStringLiteral("CloseWindow")) {
            // Only this client waits out the pause; the others are served meanwhile.
            client.busy = true;
            QPointer<QLocalSocket> socket = client.socket;
            QTimer::singleShot(closeDelayMs_, this, [this, socket, id] {
                window()->requestClose();
                if (!socket)
                    return;
                reply(socket, {{QStringLiteral("id"), id}, {QStringLiteral("ok"), true}});
                auto it = clients_.find(socket.data());
                if (it != clients_.end()) {
                    it->busy = false;
                    serve(*it);
                }
            });
            return;
        }
        QJsonObject answer = dispatch(op, request.value(QStringLiteral("a")).toArray());
        answer.insert(QStringLiteral("id"), id);
        reply(client.socket, answer);
    }
}

QJsonObject MsgBoxServer::dispatch(const QString& op, const QJsonArray& a)
{
    frmMsgBox* w = window();
    QJsonValue result;
    try {
        if (op == QStringLiteral("AddMsg"))
            result = w->AddMsg(a.at(0).toString(), a.at(1).toInt(), a.at(2).toInt());
        else if (op == QStringLiteral("AddDetail"))
            w->AddDetail(a.at(0).toString(), a.at(2).toBool(), a.at(1).toInt());
        else if (op == QStringLiteral("Clear"))
            w->Clear(a.at(0).toBool());
        else if (op == QStringLiteral("ChangeLastTo"))
            w->ChangeLastTo(a.at(0).toInt());
        else if (op == QStringLiteral("EnableClose"))
            w->EnableClose();
        else if (op == QStringLiteral("DisableClose"))
            w->DisableClose();
        else if (op == QStringLiteral("ChangeProgressBar"))
            w->ChangeProgressBar(a.at(0).toDouble());
        else if (op == QStringLiteral("SetManualProgressBar"))
            w->setManualProgressBar(a.at(0).toBool());
        else if (op == QStringLiteral("ManualProgressBar"))
            result = (w->load(), w->ManualProgressBar());
        else if (op == QStringLiteral("SetDetailsAsMsgBox"))
            w->setDetailsAsMsgBox(a.at(0).toBool());
        else if (op == QStringLiteral("DetailsAsMsgBox"))
            result = (w->load(), w->DetailsAsMsgBox());
        else if (op == QStringLiteral("SetFormTitle"))
            w->setFormTitle(a.at(0).toString());
        else if (op == QStringLiteral("FormTitle"))
            result = (w->load(), w->FormTitle());
        else
            throw MvError(438, kSource,
                          QStringLiteral("Object doesn't support this property or method"));
    } catch (const MvError& e) {
        return {{QStringLiteral("ok"), false},
                {QStringLiteral("n"), e.number()},
                {QStringLiteral("s"), e.source()},
                {QStringLiteral("d"), e.description()}};
    } catch (const std::exception& e) {
        return {{QStringLiteral("ok"), false},
                {QStringLiteral("n"), 0},
                {QStringLiteral("s"), kSource},
                {QStringLiteral("d"), QString::fromLocal8Bit(e.what())}};
    }
    return {{QStringLiteral("ok"), true}, {QStringLiteral("r"), result}};
}

void MsgBoxServer::reply(QLocalSocket* socket, const QJsonObject& message)
{
    if (socket && socket->state() == QLocalSocket::ConnectedState) {
        socket->write(wexlan::encodeLine(message));
        socket->flush();
    }
}

void MsgBoxServer::broadcastCancel(int flag)
{
    const QJsonObject event{{QStringLiteral("ev"), QStringLiteral("CancelAction")},
                            {QStringLiteral("flag"), flag}};
    for (auto it = clients_.begin(); it != clients_.end(); ++it)
        reply(it->socket, event);
}

void MsgBoxServer::checkIdle()
{
    if (window_)
        window_->setOrphaned(clients_.isEmpty());
    if (clients_.isEmpty() && !(window_ && window_->isVisible()))
        idleTimer_.start();
}
