#include "errviewer/ReportXml.h"

#include "platform/com/MvError.h"
#include "platform/text/AtomicFile.h"
#include "platform/xml/Xml.h"

#include <QFile>

#include <cmath>
#include <limits>
#include <sstream>

namespace reportxml {

QString name(const pugi::xml_node& node)
{
    return QString::fromUtf8(node.name());
}

QString attr(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

pugi::xml_node requiredChild(const pugi::xml_node& node, const char* name)
{
    const auto child = node ? node.child(name) : pugi::xml_node();
    if (!child)
        throw MvError(kErrObjectNotSet, kSource,
                      QStringLiteral("Element not found: %1").arg(QString::fromUtf8(name)));
    return child;
}

QString requiredAttr(const pugi::xml_node& node, const char* name)
{
    if (!node)
        throw MvError(
            kErrObjectNotSet, kSource,
            QStringLiteral("Element not found for attribute %1").arg(QString::fromUtf8(name)));
    const auto a = node.attribute(name);
    if (!a)
        throw MvError(kErrInvalidUseOfNull, kSource,
                      QStringLiteral("Attribute %1 not found on element %2")
                          .arg(QString::fromUtf8(name), reportxml::name(node)));
    return QString::fromUtf8(a.value());
}

int toLong(const QString& value, const char* attrName)
{
    const QString t = value.trimmed();
    bool ok = false;
    const int whole = t.toInt(&ok, 10);
    if (ok)
        return whole;
    const double d = t.toDouble(&ok);
    if (ok && std::isfinite(d)) {
        // Whole-number conversion rounds halves to even.
        const double r = std::nearbyint(d);
        if (r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max())
            return static_cast<int>(r);
        throw MvError(kErrOverflow, kSource,
                      QStringLiteral("Overflow: %1").arg(QString::fromUtf8(attrName)));
    }
    throw MvError(
        kErrTypeMismatch, kSource,
        QStringLiteral("Type mismatch: %1 is not a number").arg(QString::fromUtf8(attrName)));
}

int requiredLong(const pugi::xml_node& node, const char* name)
{
    return toLong(requiredAttr(node, name), name);
}

bool loadFile(pugi::xml_document& doc, const QString& path)
{
    const auto result = doc.load_file(QFile::encodeName(path).constData(), pugi::parse_default,
                                      pugi::encoding_auto);
    if (result && !xml::checkDepth(doc, nullptr)) {
        doc.reset();
        return false;
    }
    return result && doc.document_element();
}

QByteArray documentBytes(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_latin1);
    const std::string s = out.str();
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QString error;
    // Reports hold patient data: every file of the store is the user's alone.
    if (!text::atomicWrite(path, bytes, true, &error))
        throw MvError(kErrFileAccess, kSource,
                      QStringLiteral("Cannot write %1: %2").arg(path, error));
}

} // namespace reportxml
