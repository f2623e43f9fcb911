#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

// A layout of the dental claim form, read from one of our layout files (XML, described
// in layouts/README.md). Every length is in inches, measured from the form's origin: on a
// preprinted form the caller puts the origin at the user's margins, the whole form keeps
// the origin its file names.
namespace print {

// Where a text sits in its rectangle.
enum class Align { Left, Center, Right };

// Which pages of a claim carry a field.
enum class PageRule {
    Every,     // every page (the header repeats)
    Last,      // the last page only (the totals)
    Continued, // every page, but only when the claim needs more than one
};

// A text of the claim placed in a box. Each line is a template: "{Name}" stands for the
// claim value of that name; a line whose values are all empty is dropped and the lines
// below move up. A field with a condition is drawn only when the value named by `when` is
// set (not empty and not "0"), or, with `is`, equals that text.
struct Field
{
    QString box; // the form's box number: "3", "29b", "31a"
    QRectF rect;
    QStringList lines;
    QString when;
    QString is;
    Align align = Align::Left;
    double fontSize = 0; // points; 0: the layout's data size
    PageRule page = PageRule::Every;
};

// The service lines: `rows` rows of `rowHeight` from `top`; each column is a field
// whose rectangle's y is measured from the top of its row and whose templates read the
// line's values.
struct LineTable
{
    double top = 0;
    double rowHeight = 0;
    int rows = 0;
    std::vector<Field> columns;
};

// The missing-teeth chart of one kind of teeth: cells of `cellSize` in rows of `columns`,
// labelled in the order given; the value named by `source` is the list of tooth indices
// ("0,5,31"), and a listed tooth gets an "X" in its cell.
struct ToothChart
{
    QString box;
    QString source;
    QPointF origin;
    QSizeF cellSize;
    int columns = 1;
    QStringList labels;
    bool letters = false; // index 0 is "A"; else index 0 is tooth 1
    // The cell of a tooth index; an invalid rectangle when the chart has no such tooth.
    QRectF cellOf(int index) const;
};

// What only the whole form draws: the boxes, their captions and the bands.
struct Artwork
{
    enum Kind { Box, Band, Caption, Check, HLine, VLine, Rows };
    Kind kind = Box;
    QString box;
    QRectF rect;
    QString text;
    double fontSize = 0;
    bool bold = false;
    Align align = Align::Left;
    // Rows: the x of each inner column rule, and how many rows of rowHeight (numbered
    // from 1 in the first column).
    std::vector<double> stops;
    int rows = 0;
    double rowHeight = 0;
};

class ClaimFormLayout
{
public:
    // Reads a layout file. A missing file is error 429, as a missing printing component
    // always was; a file that is no layout is an error of its own.
    static ClaimFormLayout load(const QString& path);

    bool wholeForm() const { return wholeForm_; }
    QSizeF pageSize() const { return pageSize_; }
    // The origin of a whole form on the page; a preprinted form's is the margins.
    QPointF origin() const { return origin_; }
    QString dataFont() const { return dataFont_; }
    QString captionFont() const { return captionFont_; }
    double dataSize() const { return dataSize_; }
    double captionSize() const { return captionSize_; }

    const std::vector<Field>& fields() const { return fields_; }
    const LineTable& lines() const { return lines_; }
    const std::vector<ToothChart>& toothCharts() const { return charts_; }
    const std::vector<Artwork>& artwork() const { return artwork_; }

    // The first field of a box, or nullptr.
    const Field* field(const QString& box) const;
    const Field* column(const QString& box) const;

private:
    bool wholeForm_ = false;
    QSizeF pageSize_{8.5, 11};
    QPointF origin_;
    QString dataFont_ = QStringLiteral("DejaVu Sans Mono");
    QString captionFont_ = QStringLiteral("DejaVu Sans");
    double dataSize_ = 8;
    double captionSize_ = 5;
    std::vector<Field> fields_;
    LineTable lines_;
    std::vector<ToothChart> charts_;
    std::vector<Artwork> artwork_;
};

// The error numbers of the printing components.
inline constexpr int kComponentMissing = 429;

} // namespace print
