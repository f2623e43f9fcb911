#include "platform/testsupport/TestPaths.h"

#include <QFile>

namespace testsupport {

QString sourceDir()
{
    const QString env = qEnvironmentVariable("MV_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(MV_SOURCE_DIR) : env;
}

QString binaryDir()
{
    const QString env = qEnvironmentVariable("MV_BINARY_DIR");
    return env.isEmpty() ? QStringLiteral(MV_BINARY_DIR) : env;
}

QString readLatin1(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll());
}

} // namespace testsupport
