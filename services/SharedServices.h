#pragma once

#include <QString>

namespace db {
class Connection;
}

// Shell services that the program and the libraries share, built once here. Each opens
// the counted settings bracket of SettingsBracket.h for itself.
namespace services {

// The ConnectionString setting.
QString GetConnectionString();
// The clearinghouse account password (sPassword), decrypted; "" when none is stored.
// Read just before each request, never logged.
QString GetAccountPassword();
// Stores the account password encrypted at rest.
void SetAccountPassword(const QString& password);
// The CHIdentifier setting; when it cannot be read, the built-in identifier, stored.
QString GetCHIdentifier();
void SetCHIdentifier(const QString& value);
// Used until a synchronisation brings the clearinghouse's own.
inline constexpr const char* kBuiltInCHIdentifier = "611231789";
void SetConnectionString(const QString& value);
// The next interchange control number: nine digits, zero-padded, wrapping after
// 999999999; advances InterchageControlNoIndex.
QString NextInterchangeControlNo();
// The same draw through the caller's open connection instead of one of its own.
QString NextInterchangeControlNo(db::Connection& connection);
// The same number; with advance false it is only shown (the options window). Never raises,
// never returns a number that a claim already carries while the database can be read.
QString NextInterchangeNumber(bool advance);
void SetInterchangeControlNoIndex(const QString& value);
// The local login password form (an Argon2id string; "" for "") and its check (false
// for an empty password or a stored value that is no hash).
QString EncodePassword(const QString& clearPassword);
bool VerifyPassword(const QString& clearPassword, const QString& stored);

} // namespace services
