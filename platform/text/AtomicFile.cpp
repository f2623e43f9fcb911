#include "platform/text/AtomicFile.h"

#include <QSaveFile>

namespace text {

bool atomicWrite(const QString& path, const QByteArray& data, bool ownerOnly, QString* error)
{
    // QSaveFile writes a temporary file beside the target, syncs it and renames it over the
    // old one; until commit() succeeds the old file stays as it was.
    QSaveFile f(path);
    auto fail = [&](const QString& what) {
        if (error)
            *error = what.isEmpty() ? QStringLiteral("Cannot write %1").arg(path) : what;
        f.cancelWriting();
        return false;
    };
    if (!f.open(QIODevice::WriteOnly))
        return fail(f.errorString());
    if (f.write(data) != data.size())
        return fail(f.errorString());
    if (ownerOnly && !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(f.errorString());
    if (!f.commit()) {
        if (error)
            *error = f.errorString().isEmpty() ? QStringLiteral("Cannot write %1").arg(path)
                                               : f.errorString();
        return false;
    }
    return true;
}

} // namespace text
