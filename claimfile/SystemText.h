#pragma once

#include <QString>

// The operating-system version text of every claim document: platform, major, minor and
// build numbers joined by "."; "0.0.0.0" when the system refuses the query.
QString GetOSVersionText();

// Tests fix the text so that documents compare byte for byte; an empty text restores the
// real query.
void setOSVersionTextForTesting(const QString& text);
