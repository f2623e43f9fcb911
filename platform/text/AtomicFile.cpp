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
    // Unbuffered, and flushed before commit: a write that the system cuts short must fail
    // here, since commit() does not see an error of the flush it does itself.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(f.errorString());
    // Rights first, so the temporary copy is never readable by others while it fills.
    if (ownerOnly && !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(f.errorString());
    if (f.write(data) != data.size() || !f.flush())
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
