#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class QLocalServer;
class QLocalSocket;
class frmMsgBox;

// Serves CMsgBox clients over a local socket from the one thread of its process: every
// request goes to the one status window, and the window's cancel request goes to every
// client. The pause of CloseWindow holds back only the client that asked for it.
class MsgBoxServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultCloseDelayMs = 2000;

    // `name` as wexlan::serverName() gives it; `idleMs` is how long the server waits with
    // no client and no window shown before it reports idle(), `firstIdleMs` the same for
    // the time before its first client (a negative value takes `idleMs`).
    MsgBoxServer(QString name, int closeDelayMs = kDefaultCloseDelayMs, int idleMs = 2000,
                 int firstIdleMs = -1, QObject* parent = nullptr);
    ~MsgBoxServer() override;

    // Whether this process now serves the name. False with `otherServer` true when
    // another live server already answers it.
    bool listen(bool* otherServer = nullptr);
    QString errorString() const;
    QString fullServerName() const;

    frmMsgBox* window();
    int clientCount() const { return static_cast<int>(clients_.size()); }

signals:
    // Nobody is left to serve: no client and no window shown.
    void idle();

private:
    struct Client
    {
        QPointer<QLocalSocket> socket;
        QByteArray buffer;
        bool busy = false;
        QList<QJsonObject> queue;
    };

    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);
    void onDisconnected(QLocalSocket* socket);
    void serve(Client& client);
    QJsonObject dispatch(const QString& op, const QJsonArray& args);
    void reply(QLocalSocket* socket, const QJsonObject& message);
    void broadcastCancel(int flag);
    void checkIdle();

    QString name_;
    int closeDelayMs_;
    QLocalServer* server_;
    std::unique_ptr<frmMsgBox> window_;
    QHash<QLocalSocket*, Client> clients_;
    QTimer idleTimer_;
    int idleMs_;
    bool registered_ = false;
};
