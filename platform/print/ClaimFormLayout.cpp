#include "platform/print/ClaimFormLayout.h"

#include "platform/com/MvError.h"
#include "platform/xml/Xml.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cstring>

namespace print {

namespace {

const QString kSource = QStringLiteral("ClaimFormLayout");

[[noreturn]] void invalid(const QString& path, const QString& why)
{
    throw MvError(kObjectErrorBase + 1, kSource,
                  QStringLiteral("The claim form layout \"%1\" cannot be used: %2.")
                      .arg(QDir::toNativeSeparators(path), why));
}

double number(const pugi::xml_node& node, const char* name, double fallback = 0)
{
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return fallback;
    bool ok = false;
    const double v = QLocale::c().toDouble(QString::fromUtf8(a.value()).trimmed(), &ok);
    return ok ? v : fallback;
}

QString text(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

QRectF rectOf(const pugi::xml_node& node)
{
    return {number(node, "x"), number(node, "y"), number(node, "w"), number(node, "h")};
}

Align alignOf(const pugi::xml_node& node)
{
    const QString a = text(node, "align");
    if (a == QLatin1String("right"))
        return Align::Right;
    if (a == QLatin1String("center"))
        return Align::Center;
    return Align::Left;
}

Field fieldOf(const pugi::xml_node& node)
{
    Field f;
    f.box = text(node, "box");
    f.rect = rectOf(node);
    if (node.attribute("text"))
        f.lines << text(node, "text");
    for (const pugi::xml_node line : node.children("line"))
        f.lines << QString::fromUtf8(line.child_value());
    f.when = text(node, "when");
    f.is = text(node, "is");
    f.align = alignOf(node);
    f.fontSize = number(node, "size");
    const QString page = text(node, "page");
    if (page == QLatin1String("last"))
        f.page = PageRule::Last;
    else if (page == QLatin1String("continued"))
        f.page = PageRule::Continued;
    return f;
}

Artwork artOf(const pugi::xml_node& node, Artwork::Kind kind)
{
    Artwork a;
    a.kind = kind;
    a.box = text(node, "n");
    a.rect = rectOf(node);
    a.text = text(node, "text");
    a.fontSize = number(node, "size");
    a.bold = text(node, "bold") == QLatin1String("1");
    a.align = alignOf(node);
    if (kind == Artwork::HLine)
        a.rect.setHeight(0);
    if (kind == Artwork::VLine)
        a.rect.setWidth(0);
    if (kind == Artwork::Rows) {
        a.rows = static_cast<int>(number(node, "rows"));
        a.rowHeight = number(node, "rowHeight");
        for (const QString& stop : text(node, "stops").split(QLatin1Char(' '), Qt::SkipEmptyParts))
            a.stops.push_back(QLocale::c().toDouble(stop));
    }
    return a;
}

pugi::xml_document readDocument(const QString& path)
{
    if (path.isEmpty())
        throw MvError(kObjectErrorBase + 1, kSource,
                      QStringLiteral("No claim form layout is set for this print type."));
    if (!QFileInfo(path).isFile())
        throw MvError(kComponentMissing, kSource,
                      QStringLiteral("The claim form layout \"%1\" is not installed.")
                          .arg(QDir::toNativeSeparators(path)));
    pugi::xml_document doc;
    QString error;
    if (!xml::loadFile(doc, path, &error))
        invalid(path, error);
    if (!doc.child("claimform"))
        invalid(path, QStringLiteral("it holds no claim form"));
    return doc;
}

} // namespace

QRectF ToothChart::cellOf(int index) const
{
    const QString label =
        letters ? QString(QChar(QLatin1Char('A').unicode() + index)) : QString::number(index + 1);
    const int at = index >= 0 ? labels.indexOf(label) : -1;
    if (at < 0 || columns <= 0)
        return {};
    return {origin.x() + (at % columns) * cellSize.width(),
            origin.y() + (at / columns) * cellSize.height(), cellSize.width(), cellSize.height()};
}

ClaimFormLayout ClaimFormLayout::load(const QString& path)
{
    const pugi::xml_document doc = readDocument(path);
    const pugi::xml_node root = doc.child("claimform");

    ClaimFormLayout layout;
    layout.wholeForm_ = text(root, "kind") == QLatin1String("form");
    layout.pageSize_ = {number(root, "width", 8.5), number(root, "height", 11)};
    if (root.attribute("dataFont"))
        layout.dataFont_ = text(root, "dataFont");
    if (root.attribute("captionFont"))
        layout.captionFont_ = text(root, "captionFont");
    layout.dataSize_ = number(root, "dataSize", layout.dataSize_);
    layout.captionSize_ = number(root, "captionSize", layout.captionSize_);
    if (const pugi::xml_node origin = root.child("origin"))
        layout.origin_ = {number(origin, "x"), number(origin, "y")};

    // The whole form takes its data positions from the preprinted form's file, so the
    // field-to-box map exists once. Only a file beside this one may be named.
    if (const pugi::xml_node include = root.child("fields")) {
        const QString name = text(include, "src");
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
            name == QLatin1String("..") || name == QLatin1String("."))
            invalid(path, QStringLiteral("its fields must come from a file in its own folder"));
        const ClaimFormLayout data = load(QFileInfo(path).dir().filePath(name));
        if (data.wholeForm_)
            invalid(path, QStringLiteral("its fields name another whole form"));
        layout.fields_ = data.fields_;
        layout.lines_ = data.lines_;
        layout.charts_ = data.charts_;
        layout.dataFont_ = data.dataFont_;
        layout.dataSize_ = data.dataSize_;
    }

    for (const pugi::xml_node node : root.children("field"))
        layout.fields_.push_back(fieldOf(node));
    if (const pugi::xml_node lines = root.child("lines")) {
        layout.lines_.top = number(lines, "top");
        layout.lines_.rowHeight = number(lines, "rowHeight");
        layout.lines_.rows = static_cast<int>(number(lines, "rows"));
        for (const pugi::xml_node column : lines.children("column"))
            layout.lines_.columns.push_back(fieldOf(column));
        if (layout.lines_.rows <= 0 || layout.lines_.rowHeight <= 0)
            invalid(path, QStringLiteral("its service lines have no rows"));
    }
    for (const pugi::xml_node node : root.children("teeth")) {
        ToothChart chart;
        chart.box = text(node, "box");
        chart.source = text(node, "source");
        chart.origin = {number(node, "x"), number(node, "y")};
        chart.cellSize = {number(node, "cellWidth"), number(node, "cellHeight")};
        chart.columns = static_cast<int>(number(node, "columns", 1));
        chart.labels = text(node, "labels").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        chart.letters = text(node, "letters") == QLatin1String("1");
        layout.charts_.push_back(chart);
    }
    if (const pugi::xml_node form = root.child("form")) {
        static const struct
        {
            const char* name;
            Artwork::Kind kind;
        } kinds[] = {{"box", Artwork::Box},         {"band", Artwork::Band},
                     {"caption", Artwork::Caption}, {"check", Artwork::Check},
                     {"hline", Artwork::HLine},     {"vline", Artwork::VLine},
                     {"rows", Artwork::Rows}};
        for (const pugi::xml_node node : form.children()) {
            for (const auto& k : kinds)
                if (std::strcmp(node.name(), k.name) == 0)
                    layout.artwork_.push_back(artOf(node, k.kind));
        }
    }
    if (layout.fields_.empty() && layout.lines_.columns.empty())
        invalid(path, QStringLiteral("it places no claim data"));
    return layout;
}

const Field* ClaimFormLayout::field(const QString& box) const
{
    for (const Field& f : fields_)
        if (f.box == box)
            return &f;
    return nullptr;
}

const Field* ClaimFormLayout::column(const QString& box) const
{
    for (const Field& f : lines_.columns)
        if (f.box == box)
            return &f;
    return nullptr;
}

} // namespace print
