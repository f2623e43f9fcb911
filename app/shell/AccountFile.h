#pragma once

#include <QString>

// A small file of "key=value" lines (server, ssl, user, password) with which a script
// gives a local installation its clearinghouse account; read once at start-up. With the
// line "account=if-missing" the user and password are written only when no account is
// stored yet (server and ssl always). Lines starting with "#" and unknown keys are ignored. False (and *error) when the file cannot
// be read or lacks server or user; nothing is written then.
bool applyAccountFile(const QString& path, QString* error = nullptr);
