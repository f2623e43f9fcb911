#pragma once

#include <QString>

// The clearinghouse's rule for a new account password.
namespace mPasswordRule {

// 0 when acceptable; otherwise the first rule broken, tested in this order:
// 1 fewer than 6 characters, 5 a blank, 4 equals the user name, 3 equals the old password,
// 6 a character other than A-Z, a-z, 0-9 and the signs " =#/.,:;()-_+%$@", 7 fewer than
// three of the classes digits, signs, lower-case and upper-case letters. Exact comparisons.
int CheckNewPassword(const QString& UserName, const QString& OldPassword,
                     const QString& NewPassword);

} // namespace mPasswordRule
