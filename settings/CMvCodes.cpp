#include "settings/CMvCodes.h"

#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/xml/Xml.h"
#include "settings/LibraryFolder.h"

#include <QDir>
#include <QFile>

namespace {

const QString kSource = QStringLiteral("mKorvaneCodes.GetMvCode");
constexpr int kErrCodes = kObjectErrorBase + 89;

MvError notWellFormed()
{
    return MvError(kErrCodes, kSource, QStringLiteral("Korvane Codes is not well formed"));
}

// The element a relative path names below node; MvError when there is none.
pugi::xml_node required(const pugi::xml_node& node, const QString& path)
{
    const pugi::xml_node found = xml::selectSingleNode(node, path);
    if (!found)
        throw notWellFormed();
    return found;
}

} // namespace

QString CMvCodes::codesPath()
{
    return QDir(ardlow::libraryFolder()).filePath(QStringLiteral("KorvaneCodes.xml"));
}

QString CMvCodes::GetMvCode(const QString& OrgCode, const QString& CodeParentNode,
                            const QString& CodeLocationNode, const QString& CodeConditionNode,
                            const QString& CodeConditionValue)
{
    // The file is given by whoever installs it, so it keeps its own encoding declaration.
    pugi::xml_document doc;
    const QByteArray path = QFile::encodeName(codesPath());
    const pugi::xml_parse_result parsed =
        doc.load_file(path.constData(), pugi::parse_default, pugi::encoding_auto);
    QString depthError;
    if (!parsed || !xml::checkDepth(doc, &depthError)) {
        const int number = parsed ? int(pugi::status_internal_error) : int(parsed.status);
        const QString reason = parsed ? depthError : QString::fromUtf8(parsed.description());
        throw MvError(number, kSource,
                      QStringLiteral("Error Loading Korvane Codes: \r\n") + reason);
    }

    // The code is compared here, never spliced into a path: any text, apostrophes and
    // all, is only ever a value.
    pugi::xml_node organisation;
    for (pugi::xml_node org = doc.document_element().child("Organization"); org;
         org = org.next_sibling("Organization")) {
        const pugi::xml_node id = org.child("PrivOrgID");
        if (!id)
            throw notWellFormed();
        if (xml::text(id) == OrgCode) {
            organisation = org;
            break;
        }
    }
    if (!organisation)
        throw MvError(kErrCodes, kSource,
                      QStringLiteral("Organization '") + OrgCode + QStringLiteral("' not found"));

    const pugi::xpath_node_set entries = xml::selectNodes(organisation, CodeParentNode);
    if (entries.empty())
        throw notWellFormed();

    if (CodeConditionNode.isEmpty()) {
        const pugi::xml_node entry = entries.first().node();
        return CodeLocationNode.isEmpty() ? xml::text(entry)
                                          : xml::text(required(entry, CodeLocationNode));
    }
    for (const pugi::xpath_node& e : entries) {
        const pugi::xml_node entry = e.node();
        if (xml::text(required(entry, CodeConditionNode)) == CodeConditionValue)
            return xml::text(required(entry, CodeLocationNode));
    }
    return {};
}

static RegisterClass<CMvCodes> registerMvCodes(QStringLiteral("Ardlow.CMvCodes"),
                                               [] { return std::make_shared<CMvCodes>(); });
