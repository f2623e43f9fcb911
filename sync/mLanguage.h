#pragma once

#include <QString>

// The texts of the synchronisation's progress lines in the two languages it speaks.
namespace mLanguage {

// The text of a code (DM, UM, CH, ET, MP, ICD9, PC, ES) in a language (0 English,
// 1 Spanish); "" for a pair the table does not hold.
QString GetText(const QString& Code, int Language);
void LoadTexts();

} // namespace mLanguage
