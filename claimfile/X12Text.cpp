#include "claimfile/X12Text.h"

#include "claimfile/X12Version.h"

#include <map>
#include <vector>

namespace x12 {

namespace {

void appendSegment(const pugi::xml_node& element, const QString& afterSegment, QString& out)
{
    const QString id = QString::fromUtf8(element.name());
    // position -> parts (part 0 when the element is no composite)
    std::map<int, std::map<int, QString>> elements;
    for (const auto& a : element.attributes()) {
        const QString name = QString::fromUtf8(a.name());
        if (!name.startsWith(id, Qt::CaseInsensitive))
            continue;
        const QString rest = name.mid(id.size());
        bool ok = false;
        const int position = rest.left(2).toInt(&ok);
        if (!ok || position == 0)
            continue;
        int part = 0;
        if (rest.size() > 3 && rest.at(2) == QLatin1Char('_'))
            part = rest.mid(3).toInt();
        elements[position][part] = QString::fromUtf8(a.value());
    }

    out += id;
    const int last = elements.empty() ? 0 : elements.rbegin()->first;
    for (int position = 1; position <= last; ++position) {
        out += QLatin1Char(kElementSeparator);
        const auto it = elements.find(position);
        if (it == elements.end())
            continue;
        const auto& parts = it->second;
        if (parts.size() == 1 && parts.begin()->first == 0) {
            out += parts.begin()->second;
            continue;
        }
        const int lastPart = parts.rbegin()->first;
        for (int p = 1; p <= lastPart; ++p) {
            if (p > 1)
                out += QLatin1Char(kComponentSeparator);
            const auto part = parts.find(p);
            if (part != parts.end())
                out += part->second;
        }
    }
    out += QLatin1Char(kSegmentTerminator);
    out += afterSegment;
}

void walk(const pugi::xml_node& node, const QString& afterSegment, QString& out)
{
    for (const auto& child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        appendSegment(child, afterSegment, out);
        walk(child, afterSegment, out);
    }
}

} // namespace

QString toX12Text(const pugi::xml_node& root, const QString& afterSegment)
{
    QString out;
    walk(root, afterSegment, out);
    return out;
}

QString toX12Text(const QString& documentText, const QString& afterSegment)
{
    pugi::xml_document doc;
    const std::string utf8 = documentText.toStdString();
    if (!doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8))
        return QString();
    return toX12Text(doc.document_element(), afterSegment);
}

} // namespace x12
