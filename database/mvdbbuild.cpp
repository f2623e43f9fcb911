// Makes the delivered database file from the embedded schema: mvdbbuild [--replace] <file>
#include "database/Database.h"
#include "platform/com/MvError.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool replace = args.removeAll(QStringLiteral("--replace")) > 0;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: mvdbbuild [--replace] <database file>\n");
        return 2;
    }
    try {
        database::createDatabase(args.first(), replace);
    } catch (const MvError& e) {
        std::fprintf(stderr, "mvdbbuild: %s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
