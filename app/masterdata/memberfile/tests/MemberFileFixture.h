#pragma once

#include "app/masterdata/memberfile/MemberFile.h"
#include "app/masterdata/providers/tests/ProvidersFixture.h"
#include "app/shell/mGlobals.h"

#include <QFile>

#include <map>

// The providers fixture's payers with identifiers: 10 "ACME01", 20 "BETA02", paper payer
// -5 "PAPER5"; 30 "GONE30" is inactive and 40 "CLR40" is no payer (code "C").
class MemberFileTest : public ProvidersTest
{
protected:
    void SetUp() override
    {
        ProvidersTest::SetUp();
        exec("UPDATE Entities SET ETIN = 'ACME01' WHERE EntityID = 10");
        exec("UPDATE Entities SET ETIN = 'BETA02' WHERE EntityID = 20");
        exec("UPDATE Entities SET ETIN = 'PAPER5' WHERE EntityID = -5");
        exec("INSERT INTO Entities (EntityID, IdentifierCode, AccountName, Active, ETIN) VALUES "
             "(30, 'I', 'GONE CARE', 0, 'GONE30'), (40, 'C', 'CLEARING', 1, 'CLR40')");
    }

    QString path(const QString& name) const { return dir.filePath(name); }
};

// A valid record of an insured at ACME01, with the given fields replaced.
inline QString memberRecord(const std::map<memberfile::Field, QString>& fields = {})
{
    using namespace memberfile;
    QStringList v{"JOHN", "SMITH",  "Q",  "19800215", "M",   "180",  "N",         "1 MAIN ST",
                  "",     "AUSTIN", "TX", "78701",    "USA", "NOTE", "123456789", "ACME01",
                  "W100", "G1",     "18", "",         "",    "Y",    "U"};
    for (const auto& [f, value] : fields)
        v[f] = value;
    QString record;
    for (int f = 0; f < kFieldCount; ++f)
        record += v[f].leftJustified(kFields[f].length, QLatin1Char(' '), true);
    return record;
}

inline void writeLines(const QString& path, const QStringList& lines)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const QString& l : lines)
        f.write(l.toLatin1() + "\r\n");
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
