#include "connector/mOutgoing.h"

#include "clearinghouse/CEnvelope.h"
#include "connector/CSettings.h"
#include "connector/mLocalFiles.h"
#include "platform/com/MvError.h"
#include "platform/text/Latin1.h"
#include "platform/text/TimeStamp.h"

#include <QFileInfo>

namespace mOutgoing {

namespace {

bool isAsciiAlnum(char16_t u)
{
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// The X12 segment terminator: the 106th character of a text that begins "ISA", with a CR
// and then an LF right after it taken along.
QString x12Delimiter(const QString& text, int& step)
{
    step = 20;
    if (!text.startsWith(QLatin1String("ISA")))
        throw MvError(kObjectErrorBase + 103, QStringLiteral("QlvEnvelope.LoadText"),
                      QStringLiteral("This file does not contain an ISA Segment"));
    step = 21;
    if (text.size() < 106 || text.at(105) == QLatin1Char(' ') ||
        isAsciiAlnum(text.at(105).unicode()))
        throw MvError(kObjectErrorBase + 104, QStringLiteral("QlvEnvelope.LoadText"),
                      QStringLiteral("Invalid Segment Separtor"));
    QString delimiter = text.mid(105, 1);
    for (int i = 106; i <= 107 && i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            delimiter += c;
        else
            break;
    }
    step = 22;
    return delimiter;
}

// The rows of a plain text. The text after the last delimiter is a row too, without a
// piece of the delimiter it may end with (a file cut short after "~" of "~" CR LF), unless
// it is only blanks and line ends. No delimiter at all gives no row.
QStringList splitRows(const QString& text, const QString& delimiter)
{
    if (delimiter.isEmpty() || !text.contains(delimiter))
        return {};
    QStringList rows = text.split(delimiter);
    QString rest = rows.takeLast();
    for (int n = delimiter.size() - 1; n > 0; --n)
        if (rest.endsWith(delimiter.left(n))) {
            rest.chop(n);
            break;
        }
    if (!rest.trimmed().isEmpty())
        rows.append(rest);
    return rows;
}

QString boolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

QString rowDelimiterOf(const QString& code, bool* known)
{
    QString delimiter;
    if (code == QLatin1String("2") || code == QLatin1String("6"))
        delimiter = QStringLiteral("\r\n");
    else if (code == QLatin1String("4"))
        delimiter = QStringLiteral("\r");
    else if (code == QLatin1String("5"))
        delimiter = QStringLiteral("\n");
    if (known)
        *known = !delimiter.isEmpty();
    return delimiter;
}

QString EscapeBodyText(const QString& text)
{
    static const std::pair<QString, QString> replacements[] = {
        {QStringLiteral("\u00D1"), QStringLiteral("|N")},
        {QStringLiteral("\u00E1"), QStringLiteral("|a")},
        {QStringLiteral("\u00E9"), QStringLiteral("|e")},
        {QStringLiteral("\u00ED"), QStringLiteral("|i")},
        {QStringLiteral("\u00F3"), QStringLiteral("|o")},
        {QStringLiteral("\u00FA"), QStringLiteral("|u")},
        {QStringLiteral("\u00F1"), QStringLiteral("|n")},
        {QStringLiteral("\u00A5"), QStringLiteral("|N")},
        {QStringLiteral("\u00C1"), QStringLiteral("|A")},
        {QStringLiteral("\u00C9"), QStringLiteral("|E")},
        {QStringLiteral("\u00CD"), QStringLiteral("|I")},
        {QStringLiteral("\u00D3"), QStringLiteral("|O")},
        {QStringLiteral("\u00DA"), QStringLiteral("|U")},
        {QStringLiteral("&amp;"), QStringLiteral("|Y")},
        {QStringLiteral("&gt;"), QStringLiteral("|G")},
        {QStringLiteral("&lt;"), QStringLiteral("|L")},
        {QStringLiteral("&"), QStringLiteral("|Y")},
        {QString(QChar(12)), QString()},
        {QString(QChar(0)), QStringLiteral(" ")},
    };
    QString out = text;
    for (const auto& [from, to] : replacements)
        out.replace(from, to);
    return out;
}

QString EscapeFormattedChunk(const QString& text)
{
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (isAsciiAlnum(c.unicode())) {
            out += c;
            continue;
        }
        const int code = c.unicode() <= 0xFF ? c.unicode() : '?';
        out += QStringLiteral("[i") + QString::number(code) + QLatin1Char(']');
    }
    return out;
}

std::vector<std::unique_ptr<CEnvelope>> BuildEnvelopes(const QString& path, int limitUnits,
                                                       const QString& rowDelimiterCode, int docId,
                                                       int bodyFormat, CSettings& settings,
                                                       const FormattedUpload& upload)
{
    int step = 0;
    try {
        step = 17;
        QString text;
        if (bodyFormat == 0) {
            QString error;
            if (!text::readLatin1File(path, text, &error))
                throw MvError(53, QStringLiteral("CFileTransfer"), error);
            text.replace(QChar(0), QLatin1Char(' '));
        }
        step = 18;
        const QFileInfo info(path);
        const QString fileName = info.fileName();
        const QString fileDate = text::timeStamp(info.lastModified());
        step = 19;
        QString code = rowDelimiterCode;
        bool known = false;
        QString delimiter = rowDelimiterOf(code, &known);
        if (docId != 0 || bodyFormat != 0) {
            if (!known)
                delimiter = code;
        } else {
            delimiter = x12Delimiter(text, step);
        }
        QStringList rows;
        if (bodyFormat == 0) {
            step = 23;
            rows = splitRows(text, delimiter);
            if (delimiter == QLatin1String("\r"))
                code = QStringLiteral("4");
            else if (delimiter == QLatin1String("\n"))
                code = QStringLiteral("5");
            else if (delimiter == QLatin1String("\r\n"))
                code = QStringLiteral("2");
        }

        const QString fileSize =
            QString::number(bodyFormat == 0 ? qint64(text.size()) : info.size());
        const auto newPart = [&] {
            auto part = std::make_unique<CEnvelope>();
            part->Header().setDocID(QString::number(docId));
            part->Body().setFileSize(fileSize);
            part->Body().setFileName(fileName);
            part->Body().setRowDelimiter(code);
            return part;
        };
        step = 24;
        std::vector<std::unique_ptr<CEnvelope>> parts;
        auto part = newPart();
        if (bodyFormat != 0) {
            step = 26;
            part->Body().AddRow(upload(path, bodyFormat));
        } else {
            step = 25;
            const qint64 limit = qint64(limitUnits) * 1024;
            qint64 total = 0;
            for (const QString& row : rows) {
                part->Body().AddRow(row);
                total += row.size();
                if (total >= limit) {
                    parts.push_back(std::move(part));
                    part = newPart();
                    total = 0;
                }
            }
        }
        step = 27;
        if (part->Body().Rows().Count() > 0)
            parts.push_back(std::move(part));

        step = 28;
        const QString token = mLocalFiles::NewGuidString();
        const QString total = QString::number(parts.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            CEnvelope& p = *parts[i];
            p.SetValue(QStringLiteral("PartNumber"), QString::number(i + 1));
            p.SetValue(QStringLiteral("PartTotal"), total);
            p.SetValue(QStringLiteral("MultiPart"), boolText(parts.size() > 1));
            p.SetValue(QStringLiteral("FileToken"), token);
            p.SetValue(QStringLiteral("OrigFileDate"), fileDate);
            p.SetValue(QStringLiteral("PlatformID"), QStringLiteral("PZ"));
            p.SetValue(QStringLiteral("ClientAppName"),
                       CSettingsInternal::ClientAppNameValue(settings));
            p.SetValue(QStringLiteral("ClientAppVersion"),
                       CSettingsInternal::ClientAppVersionValue(settings));
            p.SetValue(QStringLiteral("ClientOSVersion"),
                       CSettingsInternal::ClientOSVersionValue(settings));
            if (CSettingsInternal::VersionChanged(settings)) {
                p.SetValue(QStringLiteral("ClientUpdVersion"), QStringLiteral("1"));
                CSettingsInternal::MarkVersionReported(settings, false);
            } else {
                p.SetValue(QStringLiteral("ClientUpdVersion"), QStringLiteral("0"));
            }
        }
        step = 29;
        return parts;
    } catch (const MvError& e) {
        throw MvError(e.number(), e.source() + QStringLiteral("->LoadText"),
                      e.description() + QStringLiteral(", ") + QString::number(step));
    }
}

void StampHeader(CEnvelope& part, const QString& userName, int fileCounter, const QDateTime& now)
{
    part.Header().setUserName(userName);
    part.Header().setDateTime(now.toString(QStringLiteral("yyyyMMdd HH:mm:ss")));
    part.Header().setControlNumber(now.toString(QStringLiteral("yyyyMMddHHmmss")) +
                                   QString::number(fileCounter));
}

} // namespace mOutgoing
