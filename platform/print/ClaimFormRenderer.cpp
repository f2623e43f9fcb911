#include "platform/print/ClaimFormRenderer.h"

#include "platform/com/MvError.h"
#include "platform/print/ClaimFormData.h"
#include "platform/print/ClaimFormLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>

namespace print {

namespace {

using Values = QHash<QString, QString>;

// Lengths in inches, the painter in device dots.
struct Scale
{
    double dpi;
    QPointF origin;
    QRectF rect(const QRectF& r, double dy = 0) const
    {
        return {(origin.x() + r.x()) * dpi, (origin.y() + r.y() + dy) * dpi, r.width() * dpi,
                r.height() * dpi};
    }
    QPointF point(double x, double y) const
    {
        return {(origin.x() + x) * dpi, (origin.y() + y) * dpi};
    }
};

Qt::Alignment qtAlign(Align a)
{
    switch (a) {
    case Align::Right:
        return Qt::AlignRight;
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

bool isSet(const QString& value)
{
    return !value.trimmed().isEmpty() && value.trimmed() != QLatin1String("0");
}

// A template's text; empty when it names values and every one of them is empty.
QString expand(const QString& templ, const Values& values)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z0-9_]+)\\}"));
    QString out;
    qsizetype last = 0;
    bool named = false, anyValue = false;
    for (auto it = placeholder.globalMatch(templ); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += templ.mid(last, m.capturedStart() - last);
        const QString value = values.value(m.captured(1));
        named = true;
        anyValue = anyValue || !value.isEmpty();
        out += value;
        last = m.capturedEnd();
    }
    out += templ.mid(last);
    return named && !anyValue ? QString() : out.trimmed();
}

bool shown(const Field& f, const Values& values, int page, int pages)
{
    if (f.page == PageRule::Last && page != pages - 1)
        return false;
    if (f.page == PageRule::Continued && pages < 2)
        return false;
    if (f.when.isEmpty())
        return true;
    const QString value = values.value(f.when);
    return f.is.isEmpty() ? isSet(value) : value.trimmed().compare(f.is, Qt::CaseInsensitive) == 0;
}

QFont fontOf(const QString& family, double points, bool bold = false)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    return font;
}

// One line of text in its rectangle: a text too wide for its box is drawn smaller, down
// to two thirds, and only then cut, so it never runs into the next box.
void drawLine(QPainter& p, const QRectF& r, const QString& text, const QFont& base, Qt::Alignment a)
{
    QFont font = base;
    QFontMetricsF fm(font, p.device());
    const double width = fm.horizontalAdvance(text);
    if (width > r.width() && width > 0) {
        font.setPointSizeF(
            std::max(base.pointSizeF() * 2 / 3, base.pointSizeF() * r.width() / width));
        fm = QFontMetricsF(font, p.device());
    }
    p.setFont(font);
    p.drawText(r, a | Qt::AlignVCenter | Qt::TextSingleLine,
               fm.elidedText(text, Qt::ElideRight, r.width()));
}

void drawField(QPainter& p, const Scale& s, const ClaimFormLayout& layout, const Field& f,
               const Values& values, double dy = 0)
{
    QStringList texts;
    for (const QString& line : f.lines) {
        const QString t = expand(line, values);
        if (!t.isEmpty())
            texts << t;
    }
    if (texts.isEmpty())
        return;
    const QFont font = fontOf(layout.dataFont(), f.fontSize > 0 ? f.fontSize : layout.dataSize());
    const QRectF r = s.rect(f.rect, dy);
    const double pitch = r.height() / f.lines.size();
    for (int i = 0; i < texts.size(); ++i)
        drawLine(p, QRectF(r.x(), r.y() + i * pitch, r.width(), pitch), texts[i], font,
                 qtAlign(f.align));
}

void drawArtwork(QPainter& p, const Scale& s, const ClaimFormLayout& layout, const Artwork& a)
{
    const double captionSize = a.fontSize > 0 ? a.fontSize : layout.captionSize();
    const QFont caption = fontOf(layout.captionFont(), captionSize, a.bold);
    const double inset = 0.025 * s.dpi;
    const QRectF r = s.rect(a.rect);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, s.dpi / 144.0)); // half a point
    switch (a.kind) {
    case Artwork::Box: {
        p.drawRect(r);
        p.setFont(caption);
        const QString text = a.box.isEmpty() ? a.text : a.box + QStringLiteral(". ") + a.text;
        p.drawText(r.adjusted(inset, inset / 2, -inset, 0),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        break;
    }
    case Artwork::Band:
        p.fillRect(r, Qt::black);
        p.setPen(Qt::white);
        p.setFont(fontOf(layout.captionFont(), captionSize, true));
        p.drawText(r.adjusted(inset * 2, 0, -inset, 0), Qt::AlignLeft | Qt::AlignVCenter, a.text);
        break;
    case Artwork::Caption:
        p.setFont(caption);
        p.drawText(r, qtAlign(a.align) | Qt::AlignVCenter | Qt::TextWordWrap, a.text);
        break;
    case Artwork::Check: {
        const double side = 0.085 * s.dpi;
        const QRectF square(r.x(), r.y(), side, side);
        p.drawRect(square);
        p.setFont(caption);
        p.drawText(QRectF(r.x() + side * 1.4, r.y() - side, r.width() > 0 ? r.width() : 3 * s.dpi,
                          side * 3),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, a.text);
        break;
    }
    case Artwork::HLine:
        p.drawLine(r.topLeft(), r.topRight());
        break;
    case Artwork::VLine:
        p.drawLine(r.topLeft(), r.bottomLeft());
        break;
    case Artwork::Rows: {
        p.drawRect(r);
        for (int i = 1; i < a.rows; ++i) {
            const double y = a.rect.y() + i * a.rowHeight;
            p.drawLine(s.point(a.rect.x(), y), s.point(a.rect.right(), y));
        }
        for (const double x : a.stops)
            p.drawLine(s.point(x, a.rect.y()), s.point(x, a.rect.bottom()));
        p.setFont(caption);
        const double first = a.stops.empty() ? 0.2 : a.stops.front() - a.rect.x();
        for (int i = 0; i < a.rows; ++i)
            p.drawText(s.rect(QRectF(a.rect.x(), a.rect.y() + i * a.rowHeight, first, a.rowHeight)),
                       Qt::AlignCenter, QString::number(i + 1));
        break;
    }
    }
}

void drawToothChart(QPainter& p, const Scale& s, const ClaimFormLayout& layout,
                    const ToothChart& chart, const Values& values)
{
    if (layout.wholeForm()) {
        p.setPen(Qt::black);
        p.setFont(fontOf(layout.captionFont(), layout.captionSize() + 0.5));
        for (int i = 0; i < chart.labels.size(); ++i) {
            const QRectF cell(chart.origin.x() + (i % chart.columns) * chart.cellSize.width(),
                              chart.origin.y() + (i / chart.columns) * chart.cellSize.height(),
                              chart.cellSize.width(), chart.cellSize.height());
            p.drawText(s.rect(cell), Qt::AlignCenter, chart.labels[i]);
        }
    }
    const QFont mark = fontOf(layout.dataFont(), layout.dataSize(), true);
    for (const QString& entry :
         values.value(chart.source).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int index = entry.trimmed().toInt(&ok);
        const QRectF cell = ok ? chart.cellOf(index) : QRectF();
        if (cell.isValid())
            drawLine(p, s.rect(cell), QStringLiteral("X"), mark, Qt::AlignHCenter);
    }
}

} // namespace

int pageCount(const ClaimFormLayout& layout, const ClaimFormData& data)
{
    const int rows = layout.lines().rows;
    if (rows <= 0 || data.lines.empty())
        return 1;
    return static_cast<int>((data.lines.size() + rows - 1) / rows);
}

void drawClaimPage(QPainter& p, double dpi, const ClaimFormLayout& layout,
                   const ClaimFormData& data, int page, QPointF origin)
{
    const Scale s{dpi, origin};
    const int pages = pageCount(layout, data);
    Values values = data.values;
    values[QStringLiteral("Page")] = QString::number(page + 1);
    values[QStringLiteral("Pages")] = QString::number(pages);

    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const Artwork& a : layout.artwork())
        drawArtwork(p, s, layout, a);

    p.setPen(Qt::black);
    for (const Field& f : layout.fields())
        if (shown(f, values, page, pages))
            drawField(p, s, layout, f, values);
    for (const ToothChart& chart : layout.toothCharts())
        drawToothChart(p, s, layout, chart, values);

    const LineTable& table = layout.lines();
    const size_t first = static_cast<size_t>(page) * std::max(table.rows, 0);
    for (int row = 0; row < table.rows && first + row < data.lines.size(); ++row) {
        Values lineValues = values;
        for (auto it = data.lines[first + row].cbegin(); it != data.lines[first + row].cend(); ++it)
            lineValues[it.key()] = it.value();
        for (const Field& column : table.columns)
            if (shown(column, lineValues, page, pages))
                drawField(p, s, layout, column, lineValues, table.top + row * table.rowHeight);
    }
    p.restore();
}

void printClaimForm(QPrinter& printer, const ClaimFormLayout& layout, const ClaimFormData& data,
                    QPointF origin)
{
    printer.setFullPage(true);
    const int pages = pageCount(layout, data);
    // PDF files and printers without their own copies get every copy drawn.
    const int copies =
        printer.outputFormat() == QPrinter::PdfFormat || !printer.supportsMultipleCopies()
            ? std::max(printer.copyCount(), 1)
            : 1;
    QPainter painter;
    if (!painter.begin(&printer))
        throw MvError(kObjectErrorBase + 3, QStringLiteral("ClaimFormRenderer"),
                      QStringLiteral("The printer \"%1\" could not be started.")
                          .arg(printer.outputFormat() == QPrinter::PdfFormat
                                   ? printer.outputFileName()
                                   : printer.printerName()));
    const double dpi = printer.resolution();
    for (int copy = 0; copy < copies; ++copy) {
        for (int page = 0; page < pages; ++page) {
            if (copy > 0 || page > 0)
                printer.newPage();
            drawClaimPage(painter, dpi, layout, data, page, origin);
        }
    }
    painter.end();
}

} // namespace print
