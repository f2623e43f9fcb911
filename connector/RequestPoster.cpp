#include "connector/RequestPoster.h"

#include "clearinghouse/CWebTransport.h"
#include "connector/CSettings.h"
#include "connector/SupportAddress.h"
#include "connector/mLocalFiles.h"
#include "connector/mOutgoing.h"
#include "platform/com/MvError.h"
#include "platform/text/Latin1.h"
#include "platform/xml/Xml.h"

#include <pugixml.hpp>

namespace {

QString supportLine()
{
    return QStringLiteral("Please visit our Online Support Center at ") +
           QLatin1String(trelkon::kSupportAddress) + QStringLiteral(" ");
}

} // namespace

bool RequestPoster::PostRequest(const QString& page, const QString& request, QString& errorText)
{
    CSettingsInternal::PrepareTransport(settings_, transport_, page,
                                        CSettingsInternal::GetPasswordValue(settings_));
    QString data = request;
    bool errorFlag = false;
    errorText.clear();
    if (!transport_.Send(0, data, errorFlag) || errorFlag) {
        errorText = QStringLiteral("Error Connecting to Server. Error: ") + data;
        return false;
    }
    pugi::xml_document reply;
    if (!xml::loadText(reply, data) || !reply.document_element()) {
        errorText = QStringLiteral("Invalid Server Response\r\n") + supportLine();
        return false;
    }
    const auto root = reply.document_element();
    int ec = 0;
    if (root.attribute("EC")) {
        bool ok = false;
        ec = xml::attr(root, QStringLiteral("EC")).trimmed().toInt(&ok);
        if (!ok)
            throw MvError(13, QStringLiteral("CFileTransfer"),
                          QStringLiteral("Type mismatch: the reply's EC is not a number."));
    }
    if (ec != 0)
        errorText = transport_.ErrorExcerpt(xml::attr(root, QStringLiteral("ED"))) +
                    QStringLiteral("\r\n") + supportLine();
    return errorText.isEmpty();
}

QString RequestPoster::UploadFormattedBody(const QString& path, int bodyFormat)
{
    try {
        QString text;
        QString error;
        if (!text::readLatin1File(path, text, &error))
            throw MvError(53, QStringLiteral("CFileTransfer"), error);
        const QString identity = mLocalFiles::NewGuidString();
        CSettingsInternal::PrepareTransport(settings_, transport_,
                                            QStringLiteral("/qlvhipaaeng/SubmitFormattedBody.asp"),
                                            CSettingsInternal::GetPasswordValue(settings_));
        QString reference;
        const int step = mOutgoing::kFormattedChunkChars;
        for (qsizetype at = 0, n = 1; at < text.size(); at += step, ++n) {
            QString chunk = text.mid(at, step);
            chunk.replace(QStringLiteral("\r\n"), QStringLiteral("[CrLf]"));
            chunk.replace(QStringLiteral("\r"), QStringLiteral("[Cr]"));
            chunk.replace(QStringLiteral("\n"), QStringLiteral("[Lf]"));

            pugi::xml_document doc;
            auto root = doc.append_child("EnvelopeFormattedBody");
            xml::setAttr(root, QStringLiteral("UUID"), identity);
            xml::setAttr(root, QStringLiteral("Chunk"), QString::number(n));
            xml::setAttr(root, QStringLiteral("Commit"),
                         at + step >= text.size() ? QStringLiteral("1") : QStringLiteral("0"));
            xml::setAttr(root, QStringLiteral("BodyFormat"), QString::number(bodyFormat));
            xml::setAttr(root, QStringLiteral("UserName"), settings_.UserName());
            xml::appendCData(root, mOutgoing::EscapeFormattedChunk(chunk));

            QString data = xml::saveText(doc);
            bool errorFlag = false;
            const bool sent = transport_.Send(0, data, errorFlag);
            if (!sent || errorFlag || !data.startsWith(QLatin1Char('\\')))
                throw MvError(kObjectErrorBase + 101, QStringLiteral("CFileTransfer"),
                              QStringLiteral("Error Connecting to Server!"));
            reference = data;
        }
        return reference;
    } catch (const MvError& e) {
        throw MvError(e.number(), e.source() + QStringLiteral("->LoadText"),
                      e.description() + QStringLiteral(", 0"));
    }
}
