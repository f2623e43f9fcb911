#pragma once

#include "app/masterdata/fixedwidth/FixedWidthImport.h"
#include "app/masterdata/memberfile/MemberFile.h"

#include <QHash>
#include <QString>

namespace db {
class Connection;
}

namespace memberfile {

// What the load tells its window: each record of a pass (fixedwidth::ImportProgress,
// false cancels) and the start of the retry pass over the deferred dependants.
class LoadProgress : public fixedwidth::ImportProgress
{
public:
    virtual void retryStarted() {}
};

struct LoadResult
{
    QString summary; // the "Load Result" text
    fixedwidth::ImportCounts counts;
    bool cancelled = false;
};

// One load of a member file into Members and MemberNoXPayers. Each record is stored
// whole or not at all; records are committed in batches, so a failure or a cancel keeps
// every whole record stored before it. Dependants whose insured is not stored yet go to
// the input path & ".dep.txt" and are tried once more after the file; refused records
// go with their reason to the input path & ".err.txt".
class MemberImport
{
public:
    explicit MemberImport(db::Connection& conn);

    // Failures are MvError with the source kept and "Error reading members bulk file: "
    // before the description ("File not found.", "Invalid File.", "Write Error: ...",
    // "Write Dependents: ...", "Insert Member: ...").
    LoadResult ReadBulkMembersFile(const QString& path, LoadProgress* progress = nullptr);

    // One accepted record into rows: "" when stored, else "PAYER NOT FOUND" or "INSURED
    // NOT FOUND IN DATABASE" (nothing written; in the first pass the record is deferred).
    // MvError "InsertMember" / "Insert Member: ..." when the database fails.
    QString InsertMember(const QString& record);

    const fixedwidth::ImportCounts& counts() const { return counts_; }
    QString errorFilePath() const;
    QString dependentsFilePath() const;

    // The load state, as the window reads it.
    bool retrying = false;
    bool dependents = false;

private:
    QString insertMember(const QString& record);
    qint32 findPayer(const QString& identifier);
    void writeDependents(const QString& record);
    void keepWholeRecords();
    QString storeWhole(const QString& record);
    void releaseGroup();
    struct Group
    {
        bool open = false;
        fixedwidth::ImportCounts counts;
        qint32 nextMemberId = 0;
        bool freshIds = false;
        QStringList stored; // the records stored under the savepoint, in order
    };
    Group group_;
    void insertNumber(qint32 memberId, qint32 payer, const MemberLine& line);

    db::Connection& conn_;
    QString path_;
    fixedwidth::ImportCounts counts_;
    QHash<QString, qint32> payers_; // identifier -> EntityID (0: none), for one load
    qint32 nextMemberId_ = 0;       // 0: read it from the table
    bool freshIds_ = false;         // no number row names nextMemberId_ or above
};

} // namespace memberfile
