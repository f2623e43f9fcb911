#include "platform/text/OsVersion.h"

#include <QRegularExpression>

#include <sys/utsname.h>

namespace text {

namespace {
// The first number names the platform family; we report 2, the id current desktops report.
constexpr int kPlatformId = 2;
const QString kUnknown = QStringLiteral("0.0.0.0");
} // namespace

QString osVersionTextFromRelease(const QString& release)
{
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const auto m = numbers.match(release);
    if (!m.hasMatch())
        return kUnknown;
    auto part = [&](int i) {
        bool ok = false;
        const qulonglong v = m.captured(i).toULongLong(&ok);
        return ok ? QString::number(v) : QStringLiteral("0");
    };
    return QStringLiteral("%1.%2.%3.%4").arg(kPlatformId).arg(part(1), part(2), part(3));
}

QString osVersionText()
{
    utsname u{};
    if (uname(&u) != 0)
        return kUnknown;
    return osVersionTextFromRelease(QString::fromLocal8Bit(u.release));
}

} // namespace text
