#pragma once

#include <QString>

namespace text {

// The running system's version as "platform.major.minor.build" in decimal, taken from the
// kernel's release numbers; "0.0.0.0" when the system does not tell.
QString osVersionText();

// The same from a kernel release text such as "6.1.0-18-amd64"; "0.0.0.0" when it holds
// no leading number.
QString osVersionTextFromRelease(const QString& release);

} // namespace text
