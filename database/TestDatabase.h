#pragma once

#include <QString>
#include <QTemporaryDir>

namespace database {

// A fresh database made from the schema in a temporary folder that goes with the
// object; for tests.
class TestDatabase
{
public:
    TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& path() const { return path_; }
    QString folder() const { return dir_.path(); }
    // The connection string as the program stores it, naming this file.
    QString connectionString() const;

private:
    QTemporaryDir dir_;
    QString path_;
};

} // namespace database
