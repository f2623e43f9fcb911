#include "connector/mReceivedFileName.h"

#include "platform/com/MvError.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace mReceivedFileName {

namespace {

constexpr const char* kSource = "CFileTransfer.ReceiveFiles";
// The longest name the file systems we write to take, in bytes.
constexpr int kMaxNameBytes = 255;

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

enum class Kind { TransactionId, InterchangeId, AppRecId, Value, OrigFileName, Time };

struct Token
{
    const char* text;
    Kind kind;
    const char* valueName;                 // Kind::Value
    QString (*time)(const QDateTime& now); // Kind::Time
};

const Token kTokens[] = {
    {"@TransactionID", Kind::TransactionId, nullptr, nullptr},
    {"@InterchangeID", Kind::InterchangeId, nullptr, nullptr},
    {"@AppRecID", Kind::AppRecId, nullptr, nullptr},
    {"@Prefix", Kind::Value, "ResFilePrefix", nullptr},
    {"@Suffix", Kind::Value, "ResFileSuffix", nullptr},
    {"@OrigFileName", Kind::OrigFileName, nullptr, nullptr},
    {"@PayerName", Kind::Value, "PayerShortName", nullptr},
    {"@TaxID", Kind::Value, "ProviderTaxID", nullptr},
    {"@Npi", Kind::Value, "ProviderNpi", nullptr},
    {"@Date", Kind::Time, nullptr,
     [](const QDateTime& t) { return t.toString(QStringLiteral("yyyyMMddHHmmss")); }},
    {"@Year2", Kind::Time, nullptr, [](const QDateTime& t) { return two(t.date().year() % 100); }},
    {"@Year4", Kind::Time, nullptr,
     [](const QDateTime& t) {
         return QStringLiteral("%1").arg(t.date().year(), 4, 10, QLatin1Char('0'));
     }},
    {"@Month", Kind::Time, nullptr, [](const QDateTime& t) { return two(t.date().month()); }},
    {"@Day", Kind::Time, nullptr, [](const QDateTime& t) { return two(t.date().day()); }},
    {"@JulianDay", Kind::Time, nullptr,
     [](const QDateTime& t) {
         return QStringLiteral("%1").arg(t.date().dayOfYear(), 3, 10, QLatin1Char('0'));
     }},
    {"@Hour", Kind::Time, nullptr, [](const QDateTime& t) { return two(t.time().hour()); }},
    {"@Minute", Kind::Time, nullptr, [](const QDateTime& t) { return two(t.time().minute()); }},
    {"@Second", Kind::Time, nullptr, [](const QDateTime& t) { return two(t.time().second()); }},
};

bool isPlainName(const QString& name)
{
    return !name.trimmed().isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0)) && QFile::encodeName(name).size() <= kMaxNameBytes;
}

} // namespace

QString cleanValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            out += QLatin1Char('_');
        else if (c.unicode() >= 0x20 && c.unicode() != 0x7F && c.category() != QChar::Other_Control)
            out += c;
    }
    while (out.contains(QLatin1String("..")))
        out.replace(QLatin1String(".."), QLatin1String("_"));
    return out;
}

bool isTimed(const QString& templ)
{
    return templ.contains(QLatin1String("@Date")) || templ.contains(QLatin1String("@Second")) ||
           templ.contains(QLatin1String("@Minute"));
}

QString buildName(const QString& templ, TokenSet tokens, const MessageIds& ids,
                  const EnvelopeValue& value, const Clock& clock)
{
    const auto envelopeValue = [&](const char* name) {
        return value ? value(QString::fromLatin1(name)) : QString();
    };
    QString name = templ;
    for (const auto& token : kTokens) {
        if (token.kind == Kind::AppRecId && tokens == TokenSet::ErrorReport)
            continue;
        QString replacement;
        switch (token.kind) {
        case Kind::TransactionId:
            replacement = ids.transactionId;
            break;
        case Kind::InterchangeId:
            replacement = ids.interchangeId;
            break;
        case Kind::AppRecId:
            replacement = ids.appRecId;
            break;
        case Kind::Value:
            replacement = envelopeValue(token.valueName);
            break;
        case Kind::OrigFileName:
            replacement = envelopeValue("OrigFileName");
            if (replacement.isEmpty())
                replacement = ids.appRecId;
            break;
        case Kind::Time:
            replacement = token.time(clock ? clock() : QDateTime::currentDateTime());
            break;
        }
        name.replace(QLatin1String(token.text), cleanValue(replacement), Qt::CaseSensitive);
    }
    return name;
}

QString finalName(const QString& folder, const QString& templ, TokenSet tokens,
                  const MessageIds& ids, const EnvelopeValue& value, const Options& options)
{
    const bool timed = isTimed(templ);
    QElapsedTimer waited;
    waited.start();
    int slept = 0;
    for (;;) {
        const QString name = buildName(templ, tokens, ids, value, options.clock);
        if (!isPlainName(name))
            throw MvError(kObjectErrorBase + kErrBadName, QString::fromLatin1(kSource),
                          QStringLiteral("The name \"%1\" built from the template \"%2\" is no "
                                         "plain file name; please correct the template.")
                              .arg(name.left(80), templ.left(80)));
        if (!timed || !QFileInfo::exists(folder + name))
            return name;
        // Injected sleeps do not move the real clock; count what was asked for as well.
        if (std::max<qint64>(waited.elapsed(), slept) >= options.maxWaitMs)
            throw MvError(kObjectErrorBase + kErrNoFreeName, QString::fromLatin1(kSource),
                          QStringLiteral("No free file name for the template \"%1\" in %2 "
                                         "after %3 seconds; the file was not saved.")
                              .arg(templ.left(80), folder)
                              .arg(options.maxWaitMs / 1000));
        if (options.sleep)
            options.sleep(options.retryMs);
        else
            QThread::msleep(static_cast<unsigned long>(options.retryMs));
        slept += options.retryMs;
    }
}

} // namespace mReceivedFileName
