// Makes the user guide that Help opens: mvhelppdf <guide.html> <guide.pdf>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: mvhelppdf <guide.html> <guide.pdf>\n");
        return 2;
    }
    QFile html(args.at(0));
    if (!html.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "mvhelppdf: %s: %s\n", qPrintable(args.at(0)),
                     qPrintable(html.errorString()));
        return 1;
    }
    QTextDocument guide;
    guide.setHtml(QString::fromUtf8(html.readAll()));
    // Written whole or not at all, so a broken build never leaves half a guide.
    QSaveFile out(args.at(1));
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "mvhelppdf: %s: %s\n", qPrintable(args.at(1)),
                     qPrintable(out.errorString()));
        return 1;
    }
    {
        QPdfWriter pdf(&out);
        pdf.setTitle(guide.metaInformation(QTextDocument::DocumentTitle));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                      QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter));
        guide.print(&pdf);
    }
    return out.commit() ? 0 : 1;
}
