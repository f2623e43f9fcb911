#pragma once

#include <QStringList>

// Checks an 837 dental interchange (X12 text, "*", ":" and "~", line breaks ignored)
// against the structural rules of its implementation guide that the claim file must keep:
// envelope counts and control numbers, fixed header widths, required segments and
// elements of each loop, hierarchical parent and child codes, code lists, element lengths
// and dates. Returns one text per violation.
QStringList checkGuideRules(const QString& x12);
