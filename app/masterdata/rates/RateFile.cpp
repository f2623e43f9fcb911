#include "app/masterdata/rates/RateFile.h"

#include "app/claims/store/mFieldValidators.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"

namespace rates {

namespace {

QString fieldOf(const QString& record, RateField f)
{
    return fixedwidth::field(record, f.position, f.length);
}

QDate dateField(const QString& record, RateField f, const QDate& blank)
{
    const QString text = fieldOf(record, f);
    return text.isEmpty() ? blank : fixedwidth::dateFromYmd(text);
}

const QDate kDefaultEffective(1900, 1, 1);
const QDate kDefaultExpiration(2039, 12, 31);

} // namespace

std::optional<db::Money> readPrice(const QString& field)
{
    const QString t = field.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    int digits = 0;
    int decimals = -1;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.') && decimals < 0) {
            decimals = 0;
        } else if (c.isDigit() && c.unicode() < 128) {
            ++digits;
            if (decimals >= 0)
                ++decimals;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || decimals > 4)
        return std::nullopt;
    return db::Money::parse(t);
}

QString CodeTables::CheckProcedureCode(const QString& code, const QString& table)
{
    if (code.isEmpty())
        return {};
    const QString key = table + QLatin1Char('\n') + code;
    auto it = known_.constFind(key);
    if (it == known_.constEnd())
        it = known_.insert(key, conn_.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                                                 QStringLiteral(" WHERE Code = ?"),
                                             {code})
                                        .toInt() > 0);
    return *it ? QString()
               : QStringLiteral("PROCEDURE/MODIFIER CODE NOT FOUND IN DATABASE: ") + code;
}

QString ValidateRateRecord(const QString& record, CodeTables& codes)
{
    if (record.size() != kRateRecordLength)
        return QStringLiteral("INCORRECT RECORD LENGTH");
    const QString code = fieldOf(record, kFieldProcCode);
    if (code.isEmpty())
        return QStringLiteral("MISSING REQUIRED FIELD: PROCEDURE CODE");
    const QString price1 = fieldOf(record, kFieldPrice1);
    if (price1.isEmpty())
        return QStringLiteral("MISSING REQUIRED FIELD: PRICE 1");
    if (!dateField(record, kFieldEffective, kDefaultEffective).isValid())
        return QStringLiteral("INVALID EFFECTIVE DATE");
    if (!dateField(record, kFieldExpiration, kDefaultExpiration).isValid())
        return QStringLiteral("INVALID EXPIRATION DATE");
    if (!readPrice(price1))
        return QStringLiteral("INVALID PRICE 1");
    const QString price2 = fieldOf(record, kFieldPrice2);
    if (!price2.isEmpty() && !readPrice(price2))
        return QStringLiteral("INVALID PRICE 2");
    QString reason = codes.CheckProcedureCode(code, QStringLiteral("Codes_ProcedureCodesCDT"));
    for (int m = 0; m < 4 && reason.isEmpty(); ++m)
        reason = codes.CheckProcedureCode(fieldOf(record, kFieldMods[m]),
                                          QStringLiteral("Codes_ProcedureCodes"));
    if (!reason.isEmpty())
        return reason;
    if (!mFormValidation::HasOnlyAllowedChars(record))
        return QStringLiteral("INVALID CHARACTERS WERE FOUND");
    return {};
}

RateRecord parseRateRecord(const QString& record)
{
    RateRecord r;
    r.procCode = fieldOf(record, kFieldProcCode);
    r.revCode = fieldOf(record, kFieldRevCode);
    for (int m = 0; m < 4; ++m)
        r.mods[m] = fieldOf(record, kFieldMods[m]);
    r.price1 = readPrice(fieldOf(record, kFieldPrice1)).value_or(db::Money());
    r.price2 = readPrice(fieldOf(record, kFieldPrice2)).value_or(db::Money());
    r.effective = dateField(record, kFieldEffective, kDefaultEffective);
    r.expiration = dateField(record, kFieldExpiration, kDefaultExpiration);
    return r;
}

void InsertRate(db::Connection& conn, const RateRecord& rate, const RateImport& choice,
                fixedwidth::ImportCounts& counts, QSet<QString>* storedKeys)
{
    try {
        // Records are upper case, so the key compares as the index does.
        bool mayExist = true;
        if (storedKeys) {
            const QString k = QStringList{rate.procCode,
                                          rate.revCode,
                                          rate.mods[0],
                                          rate.mods[1],
                                          rate.mods[2],
                                          rate.mods[3],
                                          rate.effective.toString(Qt::ISODate),
                                          rate.expiration.toString(Qt::ISODate)}
                                  .join(QChar(0x1f));
            mayExist = storedKeys->contains(k);
            if (!mayExist)
                storedKeys->insert(k);
        }
        const QVariantList key{choice.payerId,
                               choice.planId,
                               db::textValue(rate.procCode),
                               db::textValue(rate.revCode),
                               db::textValue(rate.mods[0]),
                               db::textValue(rate.mods[1]),
                               db::textValue(rate.mods[2]),
                               db::textValue(rate.mods[3]),
                               db::dateValue(rate.effective),
                               db::dateValue(rate.expiration)};
        const int updated =
            !mayExist
                ? 0
                : conn.execute(
                      QStringLiteral(
                          "UPDATE ProcedureRates SET PriceLocal = ? WHERE PayerID = ? AND "
                          "PlanID = ? AND ProcCode = ? AND RevCode = ? AND Mod1 = ? AND Mod2 = ? "
                          "AND Mod3 = ? AND Mod4 = ? AND EffectiveDate = ? AND ExpirationDate = ?"),
                      QVariantList{rate.price1.toVariant()} + key);
        if (updated > 0) {
            ++counts.updated;
            return;
        }
        conn.execute(QStringLiteral("INSERT INTO ProcedureRates (PayerID, PlanID, ProcCode, "
                                    "RevCode, Mod1, Mod2, Mod3, Mod4, EffectiveDate, "
                                    "ExpirationDate, PriceQlv, PriceLocal) VALUES (?, ?, ?, ?, ?, "
                                    "?, ?, ?, ?, ?, ?, ?)"),
                     key + QVariantList{rate.price2.toVariant(), rate.price1.toVariant()});
        ++counts.inserted;
    } catch (const MvError& e) {
        throw MvError(kObjectErrorBase, QStringLiteral("InsertRate"),
                      QStringLiteral("Insert Rate: ") + e.description());
    }
}

RateImportResult ReadRatesFile(db::Connection& conn, const QString& path, const RateImport& choice,
                               fixedwidth::ImportProgress* progress)
{
    const QString source = QStringLiteral("ReadRatesFile");
    RateImportResult result;
    fixedwidth::ImportCounts& counts = result.counts;
    fixedwidth::ErrorFile errors(path);
    try {
        fixedwidth::RecordReader reader(path, kRateRecordBytes, source);
        errors.remove();
        reader.requireRecords(source);

        db::Transaction tx(conn);
        if (choice.deleteBeforeLoad)
            conn.execute(QStringLiteral("DELETE FROM ProcedureRates WHERE PayerID = ? AND "
                                        "(PlanID = ? OR 0 = ?)"),
                         {choice.payerId, choice.planId, choice.planId});
        CodeTables codes(conn);
        QSet<QString> storedKeys;
        const bool startsEmpty =
            conn.scalar(QStringLiteral("SELECT COUNT(*) FROM ProcedureRates WHERE PayerID = ? AND "
                                       "PlanID = ?"),
                        {choice.payerId, choice.planId})
                .toInt() == 0;
        QString record;
        while (reader.next(record)) {
            if (progress && !progress->step(reader.lineNumber(), reader.total())) {
                result.cancelled = true;
                break;
            }
            const QString reason = ValidateRateRecord(record, codes);
            if (reason.isEmpty()) {
                InsertRate(conn, parseRateRecord(record), choice, counts,
                           startsEmpty ? &storedKeys : nullptr);
            } else {
                ++counts.discarded;
                errors.write(record, reason);
            }
        }
        reader.close();
        // What the user sees counted is what was read, not the estimate from the size.
        counts.total = reader.lineNumber();
        if (result.cancelled) {
            errors.remove();
            return result; // the transaction takes the load back
        }
        tx.commit();
    } catch (const MvError& e) {
        throw MvError(kObjectErrorBase, e.source(),
                      QStringLiteral("Error reading procedure rates file: ") + e.description());
    }
    result.summary = fixedwidth::summaryText(counts, false);
    return result;
}

} // namespace rates
