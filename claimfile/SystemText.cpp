#include "claimfile/SystemText.h"

#include "platform/text/OsVersion.h"

namespace {
QString& overrideText()
{
    static QString text;
    return text;
}
} // namespace

QString GetOSVersionText()
{
    if (!overrideText().isEmpty())
        return overrideText();
    return text::osVersionText();
}

void setOSVersionTextForTesting(const QString& text)
{
    overrideText() = text;
}
