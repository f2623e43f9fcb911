// chsim: the loopback clearinghouse simulator.
//
//   chsim --accounts FILE [--data DIR] [--cert FILE --key FILE] [--port N] [--exit-with-parent]
//
// Serves on 127.0.0.1 and an ephemeral port (port N when it is free), over HTTPS when a certificate
// and key are given; pages that serve a data set read it from DIR. The first line on stdout is
// "PORT <n>". SIGTERM or SIGINT stop it.
#include "tools/chsim/Simulator.h"

#include <httplib.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace {

int usage(const char* message)
{
    std::fprintf(stderr,
                 "chsim: %s\nusage: chsim --accounts FILE [--data DIR] [--cert FILE --key FILE] "
                 "[--port N] [--exit-with-parent]\n",
                 message);
    return 2;
}

// {"accounts": [{"user": "...", "password": "..."}]}
bool loadAccounts(const QString& path, std::map<std::string, std::string>& accounts)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return false;
    for (const auto& item : doc.object().value("accounts").toArray()) {
        const QJsonObject account = item.toObject();
        // Kept as the Latin-1 bytes that arrive in the Basic credentials.
        const std::string user = account.value("user").toString().toLatin1().toStdString();
        if (user.empty())
            return false;
        accounts[user] = account.value("password").toString().toLatin1().toStdString();
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QString accountsPath, dataDir, certPath, keyPath;
    bool exitWithParent = false;
    int wantedPort = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--accounts" && hasValue)
            accountsPath = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--data" && hasValue)
            dataDir = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--cert" && hasValue)
            certPath = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--key" && hasValue)
            keyPath = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--port" && hasValue) {
            bool ok = false;
            wantedPort = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            if (!ok || wantedPort < 1 || wantedPort > 65535)
                return usage("--port takes a number from 1 to 65535");
        } else if (arg == "--exit-with-parent")
            exitWithParent = true;
        else
            return usage("unknown or incomplete argument");
    }
    if (accountsPath.isEmpty())
        return usage("--accounts is required");
    if (certPath.isEmpty() != keyPath.isEmpty())
        return usage("--cert and --key go together");

    std::map<std::string, std::string> accounts;
    if (!loadAccounts(accountsPath, accounts))
        return usage("the accounts file cannot be read");

    // Stop signals are taken by one thread with sigwait; every other thread blocks them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    if (exitWithParent)
        prctl(PR_SET_PDEATHSIG, SIGTERM);

    std::unique_ptr<httplib::Server> server;
    if (certPath.isEmpty())
        server = std::make_unique<httplib::Server>();
    else
        server = std::make_unique<httplib::SSLServer>(certPath.toLocal8Bit().constData(),
                                                      keyPath.toLocal8Bit().constData());
    if (!server->is_valid())
        return usage("the certificate or key cannot be used");

    // The library's default also sets SO_REUSEPORT, which would let a second simulator
    // share a port that is in use; only a port nobody listens on may be taken.
    server->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });

    chsim::Simulator simulator(std::move(accounts), dataDir.toLocal8Bit().toStdString());
    simulator.install(*server);

    // A wanted port that is taken is no error: the caller reads the port it got.
    int port = 0;
    if (wantedPort > 0 && server->bind_to_port("127.0.0.1", wantedPort))
        port = wantedPort;
    else
        port = server->bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return usage("cannot listen on 127.0.0.1");
    std::printf("PORT %d\n", port);
    std::fflush(stdout);

    std::atomic<bool> stopping = false;
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        stopping = true;
        simulator.shutdown();
        server->stop();
    });
    server->listen_after_bind();
    // listen_after_bind also returns on a failure of its own; wake the stopper then.
    if (!stopping)
        kill(getpid(), SIGTERM);
    stopper.join();
    return 0;
}
