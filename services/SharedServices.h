#pragma once

#include <QString>

// Shell services that the program and the libraries share, built once here.
namespace services {

// The ConnectionString setting.
QString GetConnectionString();
// The clearinghouse account password (sPassword), decrypted; "" when none is stored.
// Read just before each request, never logged.
QString GetAccountPassword();
// Stores the account password encrypted at rest.
void SetAccountPassword(const QString& password);
// The CHIdentifier setting.
QString GetCHIdentifier();
// The next interchange control number: nine digits, zero-padded, wrapping after
// 999999999; advances InterchageControlNoIndex.
QString NextInterchangeControlNo();
// The local login password form (an Argon2id string) and its check.
QString EncodePassword(const QString& clearPassword);
bool VerifyPassword(const QString& clearPassword, const QString& stored);

} // namespace services
