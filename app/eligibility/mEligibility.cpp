#include "app/eligibility/mEligibility.h"

#include "app/eligibility/X12Codes.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"

#include <cstring>

#include <QLocale>

namespace mEligibility {

namespace {

const QString kSource = QStringLiteral("ShowEligibilityResponse");
constexpr int kErrMissingElement = kObjectErrorBase + 901;
constexpr int kErrNotANumber = kObjectErrorBase + 902;
constexpr int kMaxValueLength = 255;

QString attr(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

bool has(const pugi::xml_node& node, const char* name)
{
    return !node.attribute(name).empty();
}

// An element the answer cannot do without.
QString required(const pugi::xml_node& node, const char* name)
{
    if (!has(node, name))
        throw MvError(kErrMissingElement, kSource,
                      QStringLiteral("The eligibility answer has a %1 segment without %2.")
                          .arg(QString::fromUtf8(node.name()), QString::fromLatin1(name)));
    return attr(node, name);
}

bool is(const pugi::xml_node& node, const char* name)
{
    return node && std::strcmp(node.name(), name) == 0;
}

void next(pugi::xml_node& node)
{
    node = node.next_sibling();
}

// The answer's numbers are written with "." whatever the user's locale.
double number(const QString& text, const char* element)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw MvError(kErrNotANumber, kSource,
                      QStringLiteral("The eligibility answer has an %1 that is no number: %2")
                          .arg(QString::fromLatin1(element), text));
    return value;
}

bool hasAmount(const QString& text)
{
    return !text.trimmed().isEmpty() && text != QLatin1String("0");
}

QString yesNoValue(const QString& code, bool othersAsThemselves)
{
    const QString text = x12codes::YesNo(code);
    if (!text.isEmpty())
        return text;
    return othersAsThemselves ? code : QString();
}

// "SMITH, JOHN A" of an entity NM1, or its organisation name alone.
QString entityName(const pugi::xml_node& nm1)
{
    if (!has(nm1, "NM103"))
        return QString();
    QString name = attr(nm1, "NM103");
    const QString first = attr(nm1, "NM104");
    if (!first.isEmpty()) {
        name += QStringLiteral(", ") + first;
        const QString middle = attr(nm1, "NM105");
        if (!middle.isEmpty())
            name += QLatin1Char(' ') + middle;
    }
    return name;
}

Benefit readBenefit(const pugi::xml_node& eb)
{
    Benefit b;
    b.eb01 = required(eb, "EB01");
    b.eb02 = attr(eb, "EB02");
    b.eb03 = attr(eb, "EB03");
    b.eb04 = attr(eb, "EB04");
    b.eb05 = attr(eb, "EB05");
    b.eb06 = attr(eb, "EB06");
    b.eb07 = attr(eb, "EB07");
    b.eb08 = attr(eb, "EB08");
    b.eb09 = attr(eb, "EB09");
    b.eb10 = attr(eb, "EB10");
    b.eb11 = attr(eb, "EB11");
    b.eb12 = attr(eb, "EB12");
    return b;
}

} // namespace

void AddBenefitRow(db::Connection& connection, const QString& title, const QString& description,
                   const QString& value)
{
    connection.execute(
        QStringLiteral(
            "INSERT INTO EligBenefitsTemp (InfoTitle, InfoDesc, InfoValue) VALUES (?, ?, ?)"),
        {db::textValue(title), db::textValue(description),
         db::textValue(value.left(kMaxValueLength))});
}

QString BenefitTitle(const Benefit& eb)
{
    const QString service = x12codes::ServiceType(eb.eb03);
    if (!service.isEmpty())
        return eb.eb05.isEmpty() ? service : service + QStringLiteral(": ") + eb.eb05;
    if (!eb.eb05.isEmpty())
        return eb.eb05;
    return x12codes::InsuranceType(eb.eb04);
}

QString BenefitAmount(const Benefit& eb)
{
    const QLocale locale;
    if (eb.eb01 != QLatin1String("A")) {
        if (!hasAmount(eb.eb07))
            return QString();
        return locale.toCurrencyString(number(eb.eb07, "EB07"));
    }
    if (!hasAmount(eb.eb08))
        return QString();
    return locale.toString(number(eb.eb08, "EB08") * 100.0, 'f', 2) + locale.percent();
}

void AddBenefitRows(db::Connection& c, pugi::xml_node& position, const Benefit& eb)
{
    const QString title = BenefitTitle(eb);
    AddBenefitRow(c, title, x12codes::EligibilityOrBenefit(eb.eb01), BenefitAmount(eb));
    const QString coverage = x12codes::CoverageLevel(eb.eb02);
    if (!coverage.isEmpty())
        AddBenefitRow(c, title, QStringLiteral("Coverage Level"), coverage);
    const QString insurance = x12codes::InsuranceType(eb.eb04);
    if (!insurance.isEmpty())
        AddBenefitRow(c, title, QStringLiteral("Insurance Type"), insurance);
    if (!eb.eb06.isEmpty())
        AddBenefitRow(c, title, QStringLiteral("Time Period"), x12codes::TimePeriod(eb.eb06));
    if (!eb.eb09.isEmpty())
        AddBenefitRow(c, title, x12codes::QuantityQualifier(eb.eb09), eb.eb10);
    if (!eb.eb12.isEmpty())
        AddBenefitRow(c, title, QStringLiteral("In Plan Network"), yesNoValue(eb.eb12, true));
    if (!eb.eb11.isEmpty())
        AddBenefitRow(c, title, QStringLiteral("Authorization Required"),
                      yesNoValue(eb.eb11, false));

    if (!position)
        return;
    next(position);
    while (is(position, "HSD"))
        next(position);
    while (is(position, "REF")) {
        const QString qualifier = required(position, "REF01");
        AddBenefitRow(c, title, x12codes::ReferenceQualifier(qualifier),
                      required(position, "REF02"));
        next(position);
    }
    while (is(position, "DTP")) {
        const QString qualifier = required(position, "DTP01");
        AddBenefitRow(c, title, x12codes::DateTimeQualifier(qualifier),
                      required(position, "DTP03"));
        next(position);
    }
    while (is(position, "AAA"))
        next(position);
    while (is(position, "MSG")) {
        AddBenefitRow(c, title, QStringLiteral("Message"), required(position, "MSG01"));
        next(position);
    }
    while (is(position, "III"))
        next(position);
    if (is(position, "LS"))
        next(position);
    if (is(position, "NM1")) {
        const QString entity = required(position, "NM101");
        AddBenefitRow(c, title, x12codes::EntityIdentifier(entity), entityName(position));
        next(position);
    }
    if (is(position, "N3"))
        next(position);
    if (is(position, "N4"))
        next(position);
    while (is(position, "NM1"))
        next(position);
    if (is(position, "PER"))
        next(position);
    if (is(position, "PRV"))
        next(position);
    if (is(position, "LE"))
        next(position);
}

Subscriber ReadEligibilityAnswer(db::Connection& connection, const pugi::xml_document& answer)
{
    connection.execute(QStringLiteral("DELETE FROM EligBenefitsTemp"));
    Subscriber s;
    pugi::xml_node node = answer.select_node(".//NM1[@NM101='IL']").node();
    if (!node)
        return s;
    s.lastName = required(node, "NM103");
    s.firstName = required(node, "NM104");
    s.middleName = attr(node, "NM105");

    next(node);
    while (is(node, "REF"))
        next(node);
    if (is(node, "N3")) {
        s.address1 = required(node, "N301");
        s.address2 = attr(node, "N302");
        next(node);
    }
    if (is(node, "N4")) {
        s.city = required(node, "N401");
        if (has(node, "N402")) {
            s.state = attr(node, "N402");
            s.zipCode = attr(node, "N403");
        }
        next(node);
    }
    while (is(node, "PER"))
        next(node);
    while (is(node, "AAA"))
        next(node);
    if (is(node, "DMG")) {
        s.birthDate = attr(node, "DMG02");
        s.sex = attr(node, "DMG03");
        next(node);
    }
    if (is(node, "INS"))
        next(node);
    while (is(node, "DTP")) {
        const QString qualifier = required(node, "DTP01");
        const QString period = required(node, "DTP03");
        if (qualifier == QLatin1String("307") || qualifier == QLatin1String("291")) {
            s.effectiveDate = period.left(8);
            if (period.contains(QLatin1Char('-')))
                s.expirationDate = period.mid(9);
        }
        if (qualifier == QLatin1String("347"))
            s.expirationDate = period;
        next(node);
    }
    while (is(node, "EB")) {
        const Benefit eb = readBenefit(node);
        if (s.planDescription.isEmpty() && !eb.eb05.isEmpty())
            s.planDescription = eb.eb05;
        AddBenefitRows(connection, node, eb);
    }
    return s;
}

QString displayDate(const QString& ccyymmdd)
{
    if (ccyymmdd.size() != 8)
        return QString();
    return ccyymmdd.mid(4, 2) + QLatin1Char('/') + ccyymmdd.mid(6, 2) + QLatin1Char('/') +
           ccyymmdd.left(4);
}

QString sexText(const QString& code)
{
    if (code.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("MALE");
    if (code.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("FEMALE");
    return QString();
}

} // namespace mEligibility
