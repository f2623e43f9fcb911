#include "connector/mDocumentSettings.h"

#include "platform/com/MvError.h"
#include "platform/xml/Xml.h"

#include <vector>

namespace mDocumentSettings {

namespace {

const QString kSource = QStringLiteral("GetIntDocuments");

struct ReceivedType
{
    qint64 id = 0;
    QString code;
    QString name;
    qint64 isCatalog = 0;
    qint64 bodyFormat = 0;
};

QString required(const pugi::xml_node& node, const char* name)
{
    if (!node.attribute(name))
        throw MvError(kObjectErrorBase + 108, kSource,
                      QStringLiteral("Invalid Server Response: a document type has no %1.")
                          .arg(QLatin1String(name)));
    return xml::attr(node, QLatin1String(name));
}

void setAttr(pugi::xml_node node, const char* name, const QString& value)
{
    xml::setAttr(node, QLatin1String(name), value);
}

void addMissing(pugi::xml_node node, const char* name, const QString& value)
{
    if (!node.attribute(name))
        setAttr(node, name, value);
}

} // namespace

qint64 wholeNumber(const QString& text, const QString& what, const QString& source)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw MvError(13, source,
                      QStringLiteral("Type mismatch: %1 \"%2\" is not a whole number.")
                          .arg(what, text.left(40)));
    return n;
}

void MergeDocumentList(pugi::xml_node localRoot, const pugi::xml_node& replyRoot)
{
    std::vector<ReceivedType> received;
    for (const auto& child : replyRoot.children()) {
        if (child.type() != pugi::node_element)
            continue;
        ReceivedType t;
        t.id = wholeNumber(required(child, "ID"), QStringLiteral("ID"), kSource);
        t.code = required(child, "Code");
        t.name = required(child, "Name");
        t.isCatalog =
            wholeNumber(required(child, "IsCatalog"), QStringLiteral("IsCatalog"), kSource);
        t.bodyFormat =
            wholeNumber(required(child, "BodyFormat"), QStringLiteral("BodyFormat"), kSource);
        received.push_back(t);
    }

    for (const ReceivedType& t : received) {
        pugi::xml_node entry;
        for (auto doc : localRoot.children("Document"))
            if (xml::attr(doc, QStringLiteral("Code")) == t.code) {
                entry = doc;
                break;
            }
        if (!entry) {
            entry = localRoot.append_child("Document");
            const bool x12 = t.id == 0;
            setAttr(entry, "ID", QString::number(t.id));
            setAttr(entry, "Code", t.code);
            setAttr(entry, "Name", t.name);
            setAttr(entry, "Standard", x12 ? QStringLiteral("1") : QStringLiteral("0"));
            setAttr(entry, "RecNameAtt",
                    x12 ? QStringLiteral("@TransactionID_@InterchangeID.TXT")
                        : QStringLiteral("EDI_@Date.TXT"));
            setAttr(entry, "RowDelimiter", x12 ? QStringLiteral("~") : QStringLiteral("2"));
            setAttr(entry, "IsCatalog", QString::number(t.isCatalog));
            setAttr(entry, "BodyFormat", QString::number(t.bodyFormat));
            for (const char* name : {"InputPath", "OutputPath", "HistoryPath"})
                setAttr(entry, name, QString());
            setAttr(entry, "LocalFileExt", QStringLiteral("*.*"));
            setAttr(entry, "FTPFileExt", QStringLiteral("*.*"));
            for (const char* name : {"FTPInbound", "FTPOutbound", "FTPPassword"})
                setAttr(entry, name, QString());
            setAttr(entry, "FTPPort", QStringLiteral("21"));
            for (const char* name : {"FTPServer", "FTPUserName"})
                setAttr(entry, name, QString());
            continue;
        }
        setAttr(entry, "ID", QString::number(t.id));
        setAttr(entry, "Name", t.name);
        setAttr(entry, "IsCatalog", QString::number(t.isCatalog));
        setAttr(entry, "BodyFormat", QString::number(t.bodyFormat));
        setAttr(entry, "Standard", t.id > 0 ? QStringLiteral("0") : QStringLiteral("1"));
        addMissing(entry, "FTPFileExt", QStringLiteral("*.*"));
        addMissing(entry, "LocalFileExt", QString());
        for (const char* name : {"FTPInbound", "FTPOutbound", "FTPPassword"})
            addMissing(entry, name, QString());
        addMissing(entry, "FTPPort", QStringLiteral("21"));
        for (const char* name : {"FTPServer", "FTPUserName"})
            addMissing(entry, name, QString());
    }
}

} // namespace mDocumentSettings
