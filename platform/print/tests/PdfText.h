#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

// A word of a PDF page as pdftotext -bbox reads it back, in points from the top left.
struct PdfWord
{
    QString text;
    QRectF box;
};
using PdfPage = std::vector<PdfWord>;

// The pages of a PDF file; fails the test when pdftotext cannot read it.
std::vector<PdfPage> readPdf(const QString& path);
// The words of `page` that lie inside `inches` (a rectangle on the paper), in order.
QStringList wordsIn(const PdfPage& page, const QRectF& inches, double tolerancePoints = 1.0);
