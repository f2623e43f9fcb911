#include "ui/wexlan/CMsgBox.h"

#include "platform/com/ObjectRegistry.h"
#include "ui/wexlan/WexlanProtocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <dlfcn.h>

namespace {

const QString kSource = QStringLiteral("Wexlan.CMsgBox");
constexpr int kConnectMs = 1000;
constexpr int kStartMs = 10000;
// CloseWindow's pause is the longest answer a sound server gives.
constexpr int kReplyMs = 15000;

RegisterClass<CMsgBox> registration("Wexlan.CMsgBox", [] { return std::make_shared<CMsgBox>(); });

QString libraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return {};
}

// Beside the running program, then the bin folder of the tree that holds it or this
// library (the build tree keeps tests and libraries next to bin).
QString findServerProgram()
{
    QStringList folders;
    const QString appDir = QCoreApplication::applicationDirPath();
    if (!appDir.isEmpty())
        folders << appDir << QDir(appDir).filePath(QStringLiteral("../bin"));
    const QString libDir = libraryFolder();
    if (!libDir.isEmpty())
        folders << QDir(libDir).filePath(QStringLiteral("../bin"));
    for (const QString& folder : folders) {
        const QFileInfo program(QDir(folder).filePath(QStringLiteral("wexlan")));
        if (program.isFile() && program.isExecutable())
            return program.absoluteFilePath();
    }
    return {};
}

} // namespace

struct CMsgBox::Impl
{
    QString name = wexlan::serverName();
    std::unique_ptr<QLocalSocket> socket;
    QByteArray buffer;
    qint64 nextId = 1;
    int pendingCancels = 0;
    // A call has been answered on this connection, so the window holds our lines.
    bool exchanged = false;
    bool delivering = false;
    CMsgBoxListener* listener = nullptr;

    bool connected() const { return socket && socket->state() == QLocalSocket::ConnectedState; }

    bool tryConnect(int waitMs)
    {
        socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(name);
        if (!socket->waitForConnected(waitMs)) {
            socket.reset();
            return false;
        }
        if (!wexlan::peerIsSameUser(socket->socketDescriptor())) {
            socket.reset();
            throw MvError(wexlan::kErrServerUnavailable, kSource,
                          QStringLiteral("The progress window's socket belongs to another user: ") +
                              name);
        }
        return true;
    }

    void ensureConnected()
    {
        if (connected())
            return;
        buffer.clear();
        exchanged = false;
        if (tryConnect(kConnectMs))
            return;
        if (wexlan::isInProcessServer(name))
            throw MvError(wexlan::kErrServerUnavailable, kSource,
                          QStringLiteral("The progress window does not answer."));
        const QString program = findServerProgram();
        if (program.isEmpty())
            throw MvError(wexlan::kErrServerUnavailable, kSource,
                          QStringLiteral("The progress window program \"wexlan\" was not found."));
        if (!QProcess::startDetached(program, {QStringLiteral("--server-name"), name}))
            throw MvError(wexlan::kErrServerUnavailable, kSource,
                          QStringLiteral("The progress window program could not be started: ") +
                              program);
        const QDeadlineTimer deadline(kStartMs);
        while (!deadline.hasExpired()) {
            if (tryConnect(200))
                return;
            QThread::msleep(20);
        }
        throw MvError(wexlan::kErrServerUnavailable, kSource,
                      QStringLiteral("The progress window program did not start: ") + program);
    }

    void pump(int waitMs)
    {
        if (!socket)
            return;
        if (wexlan::isInProcessServer(name)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, qMax(waitMs, 0));
            if (socket->bytesAvailable() == 0 && waitMs > 0)
                QThread::msleep(1);
        } else if (socket->bytesAvailable() == 0) {
            socket->waitForReadyRead(waitMs);
        }
        if (socket)
            buffer += socket->readAll();
    }

    // Handles events in the buffer and returns the reply to `id` once it has come.
    std::optional<QJsonObject> takeReply(qint64 id)
    {
        std::optional<QJsonObject> reply;
        for (const QJsonObject& m : wexlan::takeMessages(buffer)) {
            if (m.contains(QStringLiteral("ev"))) {
                if (m.value(QStringLiteral("ev")).toString() == QStringLiteral("CancelAction"))
                    ++pendingCancels;
            } else if (m.value(QStringLiteral("id")).toInteger() == id) {
                reply = m;
            }
        }
        return reply;
    }

    void deliverCancels()
    {
        if (delivering)
            return;
        delivering = true;
        struct Reset
        {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{delivering};
        while (pendingCancels > 0) {
            --pendingCancels;
            if (listener)
                listener->CancelAction(1);
        }
    }

    [[noreturn]] void lost()
    {
        socket.reset();
        buffer.clear();
        exchanged = false;
        // Have a fresh window ready for the caller's next call.
        QString restart = QStringLiteral(" A new window has been started.");
        try {
            ensureConnected();
        } catch (const MvError& e) {
            restart = QStringLiteral(" ") + e.description();
        }
        throw MvError(wexlan::kErrServerLost, kSource,
                      QStringLiteral("The progress window ended unexpectedly; its lines and "
                                     "details are lost.") +
                          restart);
    }

    QJsonValue call(const QString& op, const QJsonArray& args)
    {
        for (int attempt = 0;; ++attempt) {
            ensureConnected();
            pump(0);
            if (!connected()) {
                // A server that never served us may just have been ending as we came in.
                if (!exchanged && attempt == 0)
                    continue;
                lost();
            }
            const qint64 id = nextId++;
            QJsonObject request{{QStringLiteral("id"), id},
                                {QStringLiteral("op"), op},
                                {QStringLiteral("a"), args}};
            socket->write(wexlan::encodeLine(request));
            socket->flush();
            std::optional<QJsonObject> reply = takeReply(id);
            const QDeadlineTimer deadline(kReplyMs);
            while (!reply && connected() && !deadline.hasExpired()) {
                pump(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 50)));
                reply = takeReply(id);
            }
            if (!reply) {
                if (!connected()) {
                    if (!exchanged && attempt == 0)
                        continue;
                    lost();
                }
                // The answer may still come and would then be taken for another call's.
                socket.reset();
                buffer.clear();
                exchanged = false;
                throw MvError(wexlan::kErrNoReply, kSource,
                              QStringLiteral("The progress window did not answer in time."));
            }
            exchanged = true;
            deliverCancels();
            if (!reply->value(QStringLiteral("ok")).toBool())
                throw MvError(reply->value(QStringLiteral("n")).toInt(),
                              reply->value(QStringLiteral("s")).toString(),
                              reply->value(QStringLiteral("d")).toString());
            return reply->value(QStringLiteral("r"));
        }
    }
};

CMsgBox::CMsgBox() : d(std::make_unique<Impl>())
{
    // Subscribing early lets a cancel reach an object that has not called yet; a server
    // that cannot be reached is reported at the first call instead.
    try {
        d->ensureConnected();
    } catch (const MvError&) {
    }
}

CMsgBox::~CMsgBox()
{
    if (d->socket)
        d->socket->disconnectFromServer();
}

int CMsgBox::AddMsg(const QString& strMessage, int icQualifier, int lngPos)
{
    return d->call(QStringLiteral("AddMsg"), {wexlan::cutText(strMessage), icQualifier, lngPos})
        .toInt();
}

void CMsgBox::AddDetail(const QString& strDetails, int lngQlfr, bool Tittle)
{
    d->call(QStringLiteral("AddDetail"), {wexlan::cutText(strDetails), lngQlfr, Tittle});
}

void CMsgBox::Clear(bool DisableClose)
{
    d->call(QStringLiteral("Clear"), {DisableClose});
}

void CMsgBox::ChangeLastTo(int icQualifier)
{
    d->call(QStringLiteral("ChangeLastTo"), {icQualifier});
}

void CMsgBox::CloseWindow()
{
    d->call(QStringLiteral("CloseWindow"), {});
}

void CMsgBox::EnableClose()
{
    d->call(QStringLiteral("EnableClose"), {});
}

void CMsgBox::ChangeProgressBar(double dblPercent)
{
    d->call(QStringLiteral("ChangeProgressBar"), {dblPercent});
}

void CMsgBox::DisableClose()
{
    d->call(QStringLiteral("DisableClose"), {});
}

void CMsgBox::setManualProgressBar(bool value)
{
    d->call(QStringLiteral("SetManualProgressBar"), {value});
}

bool CMsgBox::ManualProgressBar()
{
    return d->call(QStringLiteral("ManualProgressBar"), {}).toBool();
}

void CMsgBox::setDetailsAsMsgBox(bool value)
{
    d->call(QStringLiteral("SetDetailsAsMsgBox"), {value});
}

bool CMsgBox::DetailsAsMsgBox()
{
    return d->call(QStringLiteral("DetailsAsMsgBox"), {}).toBool();
}

void CMsgBox::setFormTitle(const QString& title)
{
    d->call(QStringLiteral("SetFormTitle"), {title});
}

QString CMsgBox::FormTitle()
{
    return d->call(QStringLiteral("FormTitle"), {}).toString();
}

void CMsgBox::setListener(CMsgBoxListener* listener)
{
    d->listener = listener;
}

void CMsgBox::ProcessEvents()
{
    if (!d->connected())
        return;
    d->pump(0);
    d->takeReply(-1);
    d->deliverCancels();
}
