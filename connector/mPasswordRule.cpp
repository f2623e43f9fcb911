#include "connector/mPasswordRule.h"

namespace mPasswordRule {

int CheckNewPassword(const QString& UserName, const QString& OldPassword,
                     const QString& NewPassword)
{
    static const QString signs = QStringLiteral(" =#/.,:;()-_+%$@");
    if (NewPassword.size() < 6)
        return 1;
    if (NewPassword.contains(QLatin1Char(' ')))
        return 5;
    if (NewPassword == UserName)
        return 4;
    if (NewPassword == OldPassword)
        return 3;
    bool digit = false, sign = false, lower = false, upper = false;
    for (const QChar c : NewPassword) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            digit = true;
        else if (u >= 'a' && u <= 'z')
            lower = true;
        else if (u >= 'A' && u <= 'Z')
            upper = true;
        else if (signs.contains(c))
            sign = true;
        else
            return 6;
    }
    if (int(digit) + int(sign) + int(lower) + int(upper) < 3)
        return 7;
    return 0;
}

} // namespace mPasswordRule
