// Makes the delivered database file from the embedded schema:
//   mvdbbuild [--replace | --if-missing] [--with <rows.sql>] <file>
// --with adds the rows of an SQL file (the demonstration practice of scripts/run);
// --if-missing leaves a file that exists as it is (the build's copy, once the program has
// used it, holds the user's data; the program upgrades it at start-up).
#include "database/Database.h"
#include "platform/com/MvError.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool replace = args.removeAll(QStringLiteral("--replace")) > 0;
    const bool ifMissing = args.removeAll(QStringLiteral("--if-missing")) > 0;
    QString extraSql;
    if (const qsizetype at = args.indexOf(QStringLiteral("--with")); at >= 0) {
        if (at + 1 >= args.size()) {
            std::fprintf(stderr, "mvdbbuild: --with needs an SQL file\n");
            return 2;
        }
        QFile file(args.at(at + 1));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "mvdbbuild: %s: %s\n", qPrintable(file.fileName()),
                         qPrintable(file.errorString()));
            return 1;
        }
        extraSql = QString::fromUtf8(file.readAll());
        args.remove(at, 2);
    }
    if (args.size() != 1 || (replace && ifMissing)) {
        std::fprintf(stderr, "usage: mvdbbuild [--replace | --if-missing] [--with <rows.sql>] "
                             "<database file>\n");
        return 2;
    }
    if (ifMissing && QFile::exists(args.first()))
        return 0;
    try {
        database::createDatabase(args.first(), replace, extraSql);
    } catch (const MvError& e) {
        std::fprintf(stderr, "mvdbbuild: %s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
