// wexlan: the one progress window that the system's components share.
#include "ui/wexlan/MsgBoxServer.h"
#include "ui/wexlan/WexlanProtocol.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("wexlan"));
    // The window closes and opens again many times in one run.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    const QCommandLineOption nameOption(QStringLiteral("server-name"),
                                        QStringLiteral("Local socket to serve."),
                                        QStringLiteral("name"));
    const QCommandLineOption delayOption(QStringLiteral("close-delay-ms"),
                                         QStringLiteral("Pause of CloseWindow."),
                                         QStringLiteral("ms"));
    const QCommandLineOption idleOption(
        QStringLiteral("idle-ms"), QStringLiteral("Time to stay with no client and no window."),
        QStringLiteral("ms"));
    parser.addOption(nameOption);
    parser.addOption(delayOption);
    parser.addOption(idleOption);
    parser.process(app);

    const QString name = parser.isSet(nameOption)
                             ? wexlan::resolveServerName(parser.value(nameOption))
                             : wexlan::serverName();
    // Tests shorten the pauses through the options or the environment of the clients that
    // start the program.
    const auto milliseconds = [&](const QCommandLineOption& option, const char* variable,
                                  int fallback) {
        QString text = parser.value(option);
        if (text.isEmpty())
            text = qEnvironmentVariable(variable);
        bool ok = false;
        const int value = text.toInt(&ok);
        return ok && value >= 0 ? value : fallback;
    };
    const int delay =
        milliseconds(delayOption, "WEXLAN_CLOSE_DELAY_MS", MsgBoxServer::kDefaultCloseDelayMs);
    const int idle = milliseconds(idleOption, "WEXLAN_IDLE_MS", 2000);

    // A server that no client reaches within ten seconds gives up.
    MsgBoxServer server(name, delay, idle, 10000);
    bool other = false;
    if (!server.listen(&other)) {
        if (other)
            return 0;
        std::fprintf(stderr, "wexlan: cannot serve %s: %s\n", qPrintable(name),
                     qPrintable(server.errorString()));
        return 1;
    }
    QObject::connect(&server, &MsgBoxServer::idle, &app, &QCoreApplication::quit);
    return app.exec();
}
