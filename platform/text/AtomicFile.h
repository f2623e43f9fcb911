#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace text {

// Rewrites a file so that it is never left empty or cut short: a temporary file in the
// same folder, flushed and synced, renamed over the old one. When `ownerOnly` is true the
// file gets read and write rights for its owner alone. False (and *error) on failure, in
// which case the old file is untouched.
bool atomicWrite(const QString& path, const QByteArray& data, bool ownerOnly = false,
                 QString* error = nullptr);

} // namespace text
