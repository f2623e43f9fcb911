#pragma once

#include <QStringList>

#include <ostream>

// Checks an 837 dental interchange (X12 text, "*", ":" and "~", line breaks ignored)
// against the structural rules of its implementation guide that the claim file must keep:
// envelope counts and control numbers, fixed header widths, required segments and
// elements of each loop, hierarchical parent and child codes, code lists, element lengths
// and dates. Returns one text per violation.
QStringList checkGuideRules(const QString& x12);

// The same for a claim document in its XML form (root DATA, one element per segment); a
// document that does not read gives one violation.
QStringList checkGuideRulesOfDocument(const QString& documentText);

// Violations read as text in test failures.
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << list.join(QLatin1Char('\n')).toStdString();
}
