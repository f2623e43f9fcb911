// x12dump: prints the X12 text of a batch's claim documents kept in a database file (the
// queued ones in Outbox and the sent ones in Message). A developer's tool: it reads only,
// and never builds, numbers or sends anything.
#include "claimfile/X12Text.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/text/Latin1.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

void print(FILE* out, const QString& text)
{
    const QByteArray bytes = text::toLatin1(text);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("x12dump"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints the X12 text of the claim documents of a batch."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("database"), QStringLiteral("The database file."));
    parser.addPositionalArgument(QStringLiteral("batch"),
                                 QStringLiteral("The batch number (omit for every document)."));
    QCommandLineOption oneLine(QStringLiteral("one-line"),
                               QStringLiteral("Print each document on one line."));
    parser.addOption(oneLine);
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty() || args.size() > 2)
        parser.showHelp(2);
    const QString path = args.at(0);
    if (!QFileInfo(path).isFile()) {
        print(stderr, QStringLiteral("x12dump: no database file %1\n").arg(path));
        return 2;
    }

    try {
        db::Connection connection;
        connection.openFile(path);
        const QString filter = args.size() == 2 ? QStringLiteral(" WHERE DocNo = ?") : QString();
        const QVariantList params = args.size() == 2 ? QVariantList{args.at(1)} : QVariantList{};
        int printed = 0;
        for (const char* table : {"Outbox", "Message"}) {
            const auto rows = connection.query(
                QStringLiteral("SELECT MsgID, DocNo, Body FROM %1%2 ORDER BY MsgID")
                    .arg(QString::fromLatin1(table), filter),
                params);
            for (int r = 0; r < rows.recordCount(); ++r) {
                const QString x12 =
                    x12::toX12Text(rows.textAt(r, QStringLiteral("Body")),
                                   parser.isSet(oneLine) ? QString() : QStringLiteral("\n"));
                print(stderr,
                      QStringLiteral("# %1 %2, batch %3\n")
                          .arg(QString::fromLatin1(table), rows.textAt(r, QStringLiteral("MsgID")),
                               rows.textAt(r, QStringLiteral("DocNo"))));
                if (x12.isEmpty()) {
                    print(stderr, QStringLiteral("#   the document does not parse\n"));
                    continue;
                }
                if (printed++)
                    print(stdout, QStringLiteral("\n"));
                print(stdout, x12);
                if (parser.isSet(oneLine))
                    print(stdout, QStringLiteral("\n"));
            }
        }
        if (printed == 0) {
            print(stderr, QStringLiteral("x12dump: no claim document found\n"));
            return 1;
        }
    } catch (const MvError& e) {
        print(stderr, QStringLiteral("x12dump: %1\n").arg(e.description()));
        return 1;
    }
    return 0;
}
