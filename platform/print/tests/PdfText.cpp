#include "platform/print/tests/PdfText.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

std::vector<PdfPage> readPdf(const QString& path)
{
    std::vector<PdfPage> pages;
    QProcess pdftotext;
    const QString html = path + QStringLiteral(".html");
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, html});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << path.toStdString();
        return pages;
    }
    QFile file(html);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no pdftotext output";
        return pages;
    }
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression token(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            pages.emplace_back();
            continue;
        }
        if (pages.empty())
            pages.emplace_back();
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        pages.back().push_back(
            {QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText(),
             QRectF(QPointF(x0, y0), QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return pages;
}

QStringList wordsIn(const PdfPage& page, const QRectF& inches, double tolerance)
{
    const QRectF area(inches.x() * 72 - tolerance, inches.y() * 72 - tolerance,
                      inches.width() * 72 + 2 * tolerance, inches.height() * 72 + 2 * tolerance);
    QStringList words;
    for (const PdfWord& w : page)
        if (area.contains(w.box))
            words << w.text;
    return words;
}
