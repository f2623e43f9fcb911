#include "app/masterdata/members/MemberChecks.h"

#include "app/masterdata/members/MembersEnv.h"
#include "platform/db/Connection.h"
#include "ui/controls/ucValuedCombo.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>

namespace members {

namespace {

bool isNumericText(const QString& text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

// Loose, as users type dates: the digit checks that follow tell them what to fix.
bool isDateText(const QString& text)
{
    static const QStringList formats{"M/d/yyyy", "M/d/yy",   "M-d-yyyy", "M-d-yy",
                                     "yyyy-M-d", "yyyy/M/d", "M.d.yyyy"};
    for (const QString& f : formats)
        if (QDate::fromString(text, f).isValid())
            return true;
    return false;
}

bool digitAt(const QString& text, int i)
{
    return i >= 0 && i < text.size() && text.at(i) >= QLatin1Char('0') &&
           text.at(i) <= QLatin1Char('9');
}

} // namespace

bool HasOnlyAllowedChars(const QString& text)
{
    static const QString allowed = QStringLiteral(" =/.,:;()-_+%$@");
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                        (u >= '0' && u <= '9') || allowed.contains(c);
        if (!ok)
            return false;
    }
    static const QStringList refused{"--",  "%2D%2D", "%22", "%3C", "%3E", "%2F", "%21",
                                     "%3F", "%27",    "%28", "%29", "%5B", "%5D", "%7B",
                                     "%7D", "%7C",    "%5E", "%60", "%7E"};
    for (const QString& r : refused)
        if (text.contains(r, Qt::CaseSensitive))
            return false;
    return true;
}

QString FieldFailure(QString& text, int kind, int maxLength, bool required)
{
    text = text.trimmed();
    if (required && text.isEmpty())
        return QStringLiteral("is required.");
    if (text.size() > maxLength)
        return QStringLiteral("maximun length exceed: ") + QString::number(maxLength);
    if (text.isEmpty())
        return {};
    switch (kind) {
    case kText:
        text.replace(QLatin1Char('\''), QLatin1Char(' '));
        if (!HasOnlyAllowedChars(text))
            return QStringLiteral("invalid characters were found.");
        break;
    case kNumber:
        if (!isNumericText(text))
            return QStringLiteral("invalid number.");
        break;
    case kDate:
        if (!isDateText(text))
            return QStringLiteral("invalid date.");
        if (!digitAt(text, 0) || !digitAt(text, 1))
            return QStringLiteral("invalid date month. Please use two (2) digits.");
        if (!digitAt(text, 3) || !digitAt(text, 4))
            return QStringLiteral("invalid date day. Please use two (2) digits.");
        for (int i = text.size() - 4; i < text.size(); ++i)
            if (!digitAt(text, i))
                return QStringLiteral("invalid date year. Please use four (4) digits.");
        break;
    default:
        break;
    }
    return {};
}

namespace {
void refuseField(QWidget* box, const QString& fieldName, const QString& reason)
{
    warn(QStringLiteral("Field: ") + fieldName + QStringLiteral(", ") + reason, box->window());
    box->setFocus();
}
} // namespace

bool ValidateTextField(QLineEdit* box, const QString& fieldName, int kind, int maxLength,
                       bool required)
{
    QString text = box->text();
    const QString reason = FieldFailure(text, kind, maxLength, required);
    if (text != box->text())
        box->setText(text);
    if (reason.isEmpty())
        return true;
    refuseField(box, fieldName, reason);
    box->selectAll();
    return false;
}

bool ValidateTextField(QPlainTextEdit* box, const QString& fieldName, int kind, int maxLength,
                       bool required)
{
    QString text = box->toPlainText();
    const QString reason = FieldFailure(text, kind, maxLength, required);
    if (text != box->toPlainText())
        box->setPlainText(text);
    if (reason.isEmpty())
        return true;
    refuseField(box, fieldName, reason);
    box->selectAll();
    return false;
}

QDate DateFromMDY(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    bool okM = false, okD = false, okY = false;
    const int m = parts[0].toInt(&okM), d = parts[1].toInt(&okD), y = parts[2].toInt(&okY);
    if (!okM || !okD || !okY || y < 100 || y > 9999)
        return {};
    return QDate(y, 1, 1).addMonths(m - 1).addDays(d - 1);
}

bool isAllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

void FillCodeCombo(ucValuedCombo* combo, const QString& placeholder, const QString& suffix)
{
    combo->Clear();
    combo->AddItem(QString(""), placeholder);
    // The suffix is one of the code constants of the callers, never typed text.
    const db::Recordset rs =
        sharedConnection().query(QStringLiteral("SELECT Code, Description FROM Codes_") + suffix +
                                 QStringLiteral(" ORDER BY Priority, Description ASC"));
    for (int r = 0; r < rs.recordCount(); ++r)
        combo->AddItem(rs.textAt(r, "Code"),
                       rs.textAt(r, "Code") + QStringLiteral(", ") + rs.textAt(r, "Description"));
    combo->setValue(QString(""));
}

} // namespace members
