#pragma once

#include <QString>

class CArdlow;

// The clearinghouse account password at rest: sPassword holds it encrypted under a
// per-user key file that only its owner can read. Every reader and writer goes through
// these two functions.
namespace services {

// "" when the key is missing. MvError kErrAccountPasswordUnreadable when the stored value
// cannot be decrypted (key file lost or replaced, value damaged).
QString readAccountPassword(CArdlow& store);
void writeAccountPassword(CArdlow& store, const QString& password);

constexpr int kErrAccountPasswordUnreadable = static_cast<int>(0x80040000u) + 90;
constexpr int kErrAccountKeyFile = static_cast<int>(0x80040000u) + 91;

// Folder of the key file; tests point it at a temporary folder. Default: the per-user
// data folder ($XDG_DATA_HOME) followed by "/Molvara".
void setAccountKeyFolder(const QString& folder);
void resetAccountKeyFolder();
QString accountKeyFile();

// Argon2id cost of new password hashes. Tests lower it so that hashing stays fast.
void setPasswordHashLimits(unsigned long long opsLimit, unsigned long long memLimit);
void resetPasswordHashLimits();

} // namespace services
