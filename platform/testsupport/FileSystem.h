#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace testsupport {

// The permission bits of a file or folder (0600, 0700, ...); -1 when it is missing.
int fileMode(const QString& path);

// Runs body in a child process whose given folder is a tiny file system filled to the
// last byte, and gives back what body returned. None when this machine cannot give the
// child a file system of its own (the caller skips).
std::optional<QString> runOnFullDisk(const std::function<QString(const QString& folder)>& body);

} // namespace testsupport
