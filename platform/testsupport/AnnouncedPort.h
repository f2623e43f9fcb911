#pragma once

#include <QProcess>
#include <QString>

namespace testsupport {

// Waits for a started helper server to announce its port as a first line "PORT n".
// Returns the port, or 0 with `error` saying why (named after `what`).
int readAnnouncedPort(QProcess& process, int timeoutMs, const QString& what, QString& error);

} // namespace testsupport
