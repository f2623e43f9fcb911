#include "platform/xml/Xml.h"

#include "platform/text/AtomicFile.h"

#include <QFile>

#include <algorithm>
#include <sstream>

namespace xml {

namespace {

// Whitespace alone is kept where it is an element's whole content: a value of spaces
// must read back as written, while indentation between elements is still dropped.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single;

QString describe(const pugi::xml_parse_result& r)
{
    return QStringLiteral("%1 at offset %2").arg(QString::fromUtf8(r.description())).arg(r.offset);
}

bool check(pugi::xml_document& doc, const pugi::xml_parse_result& r, QString* error, int maxDepth)
{
    if (!r) {
        if (error)
            *error = describe(r);
        return false;
    }
    if (!checkDepth(doc, error, maxDepth)) {
        doc.reset();
        return false;
    }
    return true;
}

// pugixml walks a tree with parent links, so neither of these needs the stack.
struct DepthWalker : pugi::xml_tree_walker
{
    explicit DepthWalker(int limit) : limit(limit) {}
    bool for_each(pugi::xml_node& node) override
    {
        if (node.type() == pugi::node_element)
            deepest = std::max(deepest, depth() + 1);
        return deepest <= limit;
    }
    int limit;
    int deepest = 0;
};

struct TextWalker : pugi::xml_tree_walker
{
    bool for_each(pugi::xml_node& node) override
    {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            out += node.value();
        return true;
    }
    std::string out;
};

struct StringWriter : pugi::xml_writer
{
    std::string out;
    void write(const void* data, size_t size) override
    {
        out.append(static_cast<const char*>(data), size);
    }
};

} // namespace

bool loadText(pugi::xml_document& doc, const QString& text, QString* error, int maxDepth)
{
    const QByteArray utf8 = text.toUtf8();
    return check(doc,
                 doc.load_buffer(utf8.constData(), utf8.size(), kParseFlags, pugi::encoding_utf8),
                 error, maxDepth);
}

int depth(const pugi::xml_node& node, int limit)
{
    DepthWalker walker(limit);
    pugi::xml_node start = node;
    start.traverse(walker);
    return walker.deepest;
}

bool checkDepth(const pugi::xml_node& node, QString* error, int maxDepth)
{
    if (depth(node, maxDepth) <= maxDepth)
        return true;
    if (error)
        *error = QStringLiteral("The document is nested deeper than %1 levels").arg(maxDepth);
    return false;
}

bool loadFile(pugi::xml_document& doc, const QString& path, QString* error,
              pugi::xml_encoding encoding, int maxDepth)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        doc.reset();
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray data = f.readAll();
    return check(doc, doc.load_buffer(data.constData(), data.size(), kParseFlags, encoding), error,
                 maxDepth);
}

QString saveText(const pugi::xml_node& node, const QString& indent)
{
    StringWriter w;
    if (indent.isEmpty()) {
        if (node.type() == pugi::node_document) {
            for (const auto& child : node.children())
                if (child.type() != pugi::node_declaration)
                    child.print(w, "", pugi::format_raw, pugi::encoding_utf8);
        } else {
            node.print(w, "", pugi::format_raw, pugi::encoding_utf8);
        }
    } else {
        node.print(w, toUtf8(indent).c_str(), pugi::format_indent, pugi::encoding_utf8);
    }
    return QString::fromStdString(w.out);
}

bool saveFile(const pugi::xml_document& doc, const QString& path, QString* error,
              pugi::xml_encoding encoding)
{
    StringWriter w;
    doc.save(w, "\t", pugi::format_default, encoding);
    return text::atomicWrite(path, QByteArray::fromStdString(w.out), false, error);
}

pugi::xpath_node_set selectNodes(const pugi::xml_node& node, const QString& path)
{
    try {
        return node.select_nodes(toUtf8(path).c_str());
    } catch (const pugi::xpath_exception&) {
        return {};
    }
}

pugi::xml_node selectSingleNode(const pugi::xml_node& node, const QString& path)
{
    try {
        return node.select_node(toUtf8(path).c_str()).node();
    } catch (const pugi::xpath_exception&) {
        return {};
    }
}

bool isValidName(const QString& name)
{
    // XML 1.0 names: a letter or "_" first, then letters, digits, marks, "_", "-", "."
    // and the middle dot; a prefix separated by one ":" is allowed.
    if (name.isEmpty())
        return false;
    auto startChar = [](QChar c) { return c.isLetter() || c == u'_'; };
    auto nameChar = [&](QChar c) {
        return startChar(c) || c.isDigit() || c.isMark() || c == u'-' || c == u'.' ||
               c == QChar(0xB7);
    };
    bool atStart = true;
    int colons = 0;
    for (const QChar c : name) {
        if (c == u':') {
            if (atStart || ++colons > 1)
                return false;
            atStart = true;
            continue;
        }
        if (atStart ? !startChar(c) : !nameChar(c))
            return false;
        atStart = false;
    }
    return !atStart;
}

pugi::xml_node appendElement(pugi::xml_node parent, const QString& name)
{
    if (!isValidName(name))
        return {};
    return parent.append_child(toUtf8(name).c_str());
}

void setAttr(pugi::xml_node node, const QString& name, const QString& value)
{
    if (!isValidName(name))
        return;
    const std::string n = toUtf8(name);
    pugi::xml_attribute a = node.attribute(n.c_str());
    if (!a)
        a = node.append_attribute(n.c_str());
    a.set_value(toUtf8(value).c_str());
}

QString attr(const pugi::xml_node& node, const QString& name)
{
    return fromUtf8(node.attribute(toUtf8(name).c_str()).value());
}

bool hasAttr(const pugi::xml_node& node, const QString& name)
{
    return bool(node.attribute(toUtf8(name).c_str()));
}

QString text(const pugi::xml_node& node)
{
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
        return fromUtf8(node.value());
    // The text of every text and CDATA node below, in document order, as a DOM gives it.
    TextWalker walker;
    pugi::xml_node start = node;
    start.traverse(walker);
    return QString::fromStdString(walker.out);
}

void setText(pugi::xml_node node, const QString& value)
{
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        node.set_value(toUtf8(value).c_str());
        return;
    }
    while (node.first_child())
        node.remove_child(node.first_child());
    node.append_child(pugi::node_pcdata).set_value(toUtf8(value).c_str());
}

void appendCData(pugi::xml_node parent, const QString& value)
{
    parent.append_child(pugi::node_cdata).set_value(toUtf8(value).c_str());
}

QString name(const pugi::xml_node& node)
{
    return fromUtf8(node.name());
}

} // namespace xml
