#include "claimfile/X12Codes.h"

#include <QSet>

namespace x12codes {

bool isPatientRelationship(const QString& code)
{
    static const QSet<QString> codes = {"01", "19", "20", "22", "29", "41", "53", "76"};
    return codes.contains(code);
}

bool isOtherInsuredRelationship(const QString& code)
{
    return code == QLatin1String("18") || isPatientRelationship(code);
}

bool isFilingIndicator(const QString& code)
{
    static const QSet<QString> codes = {"09", "11", "12", "13", "14", "15", "16", "17",
                                        "BL", "CH", "CI", "DS", "FI", "HM", "LM", "MB",
                                        "MC", "MH", "OF", "SA", "VA", "WC", "ZZ"};
    return codes.contains(code);
}

bool isFacilityIdQualifier(const QString& code)
{
    return code == QLatin1String("24") || code == QLatin1String("34") ||
           code == QLatin1String("XX");
}

namespace {

bool allDigits(const QString& s)
{
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

bool isValidNpi(const QString& npi)
{
    if (npi.size() != 10 || !allDigits(npi))
        return false;
    int sum = 24; // the prefix 80840, doubled as the standard asks
    for (int i = 0; i < 10; ++i) {
        int d = npi.at(9 - i).digitValue();
        if (i % 2 == 1) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
    }
    return sum % 10 == 0;
}

bool isValidIdentifier(const QString& qualifier, const QString& id)
{
    if (qualifier == QLatin1String("XX"))
        return isValidNpi(id);
    if (qualifier == QLatin1String("24") || qualifier == QLatin1String("34"))
        return id.size() == 9 && allDigits(id);
    return false;
}

} // namespace x12codes
