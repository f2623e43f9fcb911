#pragma once

#include <QString>

namespace text {

// A new GUID as upper-case text without braces.
QString newGuidText();

} // namespace text
