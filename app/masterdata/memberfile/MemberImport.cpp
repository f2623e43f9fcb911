#include "app/masterdata/memberfile/MemberImport.h"

#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"

namespace memberfile {

namespace {

const QString kSource = QStringLiteral("ReadBulkMembersFile");
const QString kPayerNotFound = QStringLiteral("PAYER NOT FOUND");
const QString kInsuredNotFound = QStringLiteral("INSURED NOT FOUND IN DATABASE");
// Records stored between commits: few enough that a cancel answers at once, many enough
// that the commits cost nothing beside the rows.
constexpr int kRecordsPerCommit = 20000;
// Records under one savepoint: a failure stores at most this many again.
constexpr int kRecordsPerSavepoint = 64;

fixedwidth::CompanionFile dependentsFile(const QString& path)
{
    return fixedwidth::CompanionFile(path, QStringLiteral(".dep.txt"),
                                     QStringLiteral("WriteDependents"),
                                     QStringLiteral("Write Dependents: "));
}

} // namespace

MemberImport::MemberImport(db::Connection& conn) : conn_(conn) {}

QString MemberImport::errorFilePath() const
{
    return fixedwidth::ErrorFile(path_).path();
}

QString MemberImport::dependentsFilePath() const
{
    return dependentsFile(path_).path();
}

void MemberImport::writeDependents(const QString& record)
{
    dependentsFile(path_).appendLines({record});
}

qint32 MemberImport::findPayer(const QString& identifier)
{
    // Nothing else writes Entities while the load runs, so one look-up per identifier
    // answers as one per record would.
    auto it = payers_.constFind(identifier);
    if (it == payers_.constEnd())
        it = payers_.insert(identifier,
                            conn_
                                .scalar(QStringLiteral("SELECT EntityID FROM Entities WHERE "
                                                       "ETIN = ? AND IdentifierCode IN ('I', "
                                                       "'M') AND Active <> 0 LIMIT 1"),
                                        {identifier})
                                .toInt());
    return *it;
}

void MemberImport::insertNumber(qint32 memberId, qint32 payer, const MemberLine& line)
{
    // The next RecIndex of the member as a value: an INSERT that selects from its own
    // table would copy the rows through a temporary table first.
    conn_.execute(
        QStringLiteral("INSERT INTO MemberNoXPayers (MemberID, PayerID, MemberNo, "
                       "GroupNo, RecIndex) VALUES (?, ?, ?, ?, (SELECT "
                       "COALESCE(MAX(RecIndex), 0) + 1 FROM MemberNoXPayers WHERE "
                       "MemberID = ?))"),
        {memberId, payer, db::textValue(line.memberNo), db::textValue(line.groupNo), memberId});
}

QString MemberImport::InsertMember(const QString& record)
{
    try {
        return insertMember(record);
    } catch (const MvError& e) {
        if (e.source() == QLatin1String("WriteDependents"))
            throw;
        throw MvError(kObjectErrorBase, QStringLiteral("InsertMember"),
                      QStringLiteral("Insert Member: ") + e.description());
    }
}

QString MemberImport::insertMember(const QString& input)
{
    const QString record = input.size() == kShortRecordLength ? input + QLatin1Char('U') : input;
    const MemberLine line = parseMemberRecord(record);
    const members::MemberRecord& m = line.member;

    const qint32 payer = findPayer(line.payerId);
    if (payer == 0)
        return kPayerNotFound;

    qint32 insured = 0;
    if (!line.isInsured()) {
        // Dependants often hold the insured's own number: the newest insured (relation
        // "18") that holds it comes first, so a dependant is never taken for its insured.
        // Aggregates, not ORDER BY ... LIMIT 1: no sort table for each record.
        insured = conn_
                      .scalar(QStringLiteral("SELECT COALESCE(MAX(CASE WHEN m.RelCond = '18' "
                                             "THEN n.MemberID END), MAX(n.MemberID)) FROM "
                                             "MemberNoXPayers n LEFT JOIN Members m ON "
                                             "m.MemberID = n.MemberID WHERE n.PayerID = ? AND "
                                             "n.MemberNo = ? AND n.GroupNo = ?"),
                              {payer, db::textValue(line.insuredMemberNo),
                               db::textValue(line.insuredGroupNo)})
                      .toInt();
        if (insured == 0) {
            if (!retrying) {
                dependents = true;
                writeDependents(record);
            }
            return kInsuredNotFound;
        }
    }

    // A dependant often carries the insured's SSN or number: it is looked for among the
    // other members, so it never writes over its insured; among members of one SSN, the
    // one of the record's relation comes first.
    QVariant found;
    if (!line.noSSN)
        found = conn_.scalar(QStringLiteral("SELECT COALESCE(MIN(CASE WHEN RelCond = ? THEN "
                                            "MemberID END), MIN(MemberID)) FROM Members WHERE "
                                            "SSN = ? AND MemberID <> ?"),
                             {db::textValue(m.relCond), m.ssn, insured});
    else
        found = conn_.scalar(
            QStringLiteral("SELECT MemberID FROM MemberNoXPayers WHERE "
                           "MemberNo = ? AND GroupNo = ? AND PayerID = ? AND "
                           "MemberID <> ? LIMIT 1"),
            {db::textValue(line.memberNo), db::textValue(line.groupNo), payer, insured});

    const QVariantList personal{insured,
                                payer,
                                db::textValue(m.relCond),
                                m.entityType,
                                db::textValue(m.firstName),
                                db::textValue(m.lastName),
                                db::textValue(m.middleName),
                                db::dateValue(m.birthDate),
                                db::textValue(m.sex),
                                m.weight.isValid() ? m.weight : db::nullValue(),
                                db::textValue(m.pregnancyInd),
                                db::textValue(m.addressLine1),
                                db::textValue(m.addressLine2),
                                db::textValue(m.state),
                                db::textValue(m.city),
                                db::textValue(m.zipCode),
                                db::textValue(m.country),
                                db::yesNo(m.active),
                                db::textValue(m.notes)};

    if (line.action == QLatin1Char('U') && found.isValid() && !found.isNull()) {
        const qint32 memberId = found.toInt();
        // The file has no release-of-information answer: the stored one stays, as does
        // the SSN.
        conn_.execute(QStringLiteral("UPDATE Members SET SubsID = ?, SubsIDPayerID = ?, "
                                     "RelCond = ?, EntityType = ?, FirstName = ?, LastName = ?, "
                                     "MiddleName = ?, BirthDate = ?, Sex = ?, Weight = ?, "
                                     "PregnancyInd = ?, AddressLine1 = ?, AddressLine2 = ?, "
                                     "State = ?, City = ?, ZipCode = ?, Country = ?, Active = ?, "
                                     "Notes = ? WHERE MemberID = ?"),
                      personal + QVariantList{memberId});
        const QVariant recIndex =
            conn_.scalar(QStringLiteral("SELECT RecIndex FROM MemberNoXPayers WHERE MemberID = ? "
                                        "AND PayerID = ? LIMIT 1"),
                         {memberId, payer});
        if (!recIndex.isValid())
            insertNumber(memberId, payer, line);
        else
            conn_.execute(
                QStringLiteral("UPDATE MemberNoXPayers SET MemberNo = ?, GroupNo = ? "
                               "WHERE MemberID = ? AND PayerID = ?"),
                {db::textValue(line.memberNo), db::textValue(line.groupNo), memberId, payer});
        if (m.active)
            ++counts_.updated;
        else
            ++counts_.deleted;
        return {};
    }

    // The load is the only writer, so the highest MemberID is the one it last added; and
    // when no number row names an id above it, a new member's first row is RecIndex 1.
    if (nextMemberId_ == 0) {
        nextMemberId_ =
            conn_.scalar(QStringLiteral("SELECT COALESCE(MAX(MemberID), 0) + 1 FROM Members"))
                .toInt();
        freshIds_ = !conn_
                         .scalar(QStringLiteral("SELECT 1 FROM MemberNoXPayers WHERE "
                                                "MemberID >= ? LIMIT 1"),
                                 {nextMemberId_})
                         .isValid();
    }
    const qint32 memberId = nextMemberId_;
    conn_.execute(QStringLiteral("INSERT INTO Members (MemberID, SubsID, SubsIDPayerID, RelCond, "
                                 "SSN, EntityType, FirstName, LastName, MiddleName, BirthDate, "
                                 "Sex, Weight, PregnancyInd, AddressLine1, AddressLine2, State, "
                                 "City, ZipCode, Country, InfoReleaseCode, Active, Notes) VALUES "
                                 "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Y', "
                                 "?, ?)"),
                  QVariantList{memberId} + personal.mid(0, 3) + QVariantList{db::textValue(m.ssn)} +
                      personal.mid(3));
    if (freshIds_)
        conn_.execute(QStringLiteral("INSERT INTO MemberNoXPayers (MemberID, PayerID, MemberNo, "
                                     "GroupNo, RecIndex) VALUES (?, ?, ?, ?, 1)"),
                      {memberId, payer, db::textValue(line.memberNo), db::textValue(line.groupNo)});
    else
        insertNumber(memberId, payer, line);
    ++nextMemberId_;
    ++counts_.inserted;
    return {};
}

QString MemberImport::storeWhole(const QString& record)
{
    // A savepoint copies each page the first time it changes below it, which would cost
    // more than the rows themselves for every record: one savepoint holds a group of
    // records instead, and a failure goes back to the group's start and stores the
    // group's earlier records again, so what stays is exactly the whole records before it.
    if (!group_.open) {
        conn_.execute(QStringLiteral("SAVEPOINT member_records"));
        group_.open = true;
        group_.counts = counts_;
        group_.nextMemberId = nextMemberId_;
        group_.freshIds = freshIds_;
        group_.stored.clear();
    }
    QString message;
    try {
        message = InsertMember(record);
    } catch (...) {
        conn_.execute(QStringLiteral("ROLLBACK TO member_records"));
        counts_.inserted = group_.counts.inserted;
        counts_.updated = group_.counts.updated;
        counts_.deleted = group_.counts.deleted;
        nextMemberId_ = group_.nextMemberId;
        freshIds_ = group_.freshIds;
        try {
            for (const QString& earlier : std::as_const(group_.stored))
                InsertMember(earlier);
        } catch (...) {
            // The same fault again: the group goes, and with it nothing but whole records.
            conn_.execute(QStringLiteral("ROLLBACK TO member_records"));
            counts_.inserted = group_.counts.inserted;
            counts_.updated = group_.counts.updated;
            counts_.deleted = group_.counts.deleted;
        }
        conn_.execute(QStringLiteral("RELEASE member_records"));
        group_.open = false;
        throw;
    }
    if (message.isEmpty())
        group_.stored << record;
    if (group_.stored.size() >= kRecordsPerSavepoint)
        releaseGroup();
    return message;
}

void MemberImport::releaseGroup()
{
    if (!group_.open)
        return;
    conn_.execute(QStringLiteral("RELEASE member_records"));
    group_.open = false;
}

void MemberImport::keepWholeRecords()
{
    // A failure ends the load; the records stored whole before it stay, the half of the
    // failing one is gone with its savepoint.
    if (conn_.transactionDepth() == 0)
        return;
    try {
        conn_.commit();
    } catch (const MvError&) {
        try {
            conn_.rollback();
        } catch (const MvError&) {
        }
    }
}

LoadResult MemberImport::ReadBulkMembersFile(const QString& path, LoadProgress* progress)
{
    counts_ = {};
    retrying = false;
    dependents = false;
    payers_.clear();
    nextMemberId_ = 0;
    path_ = path;
    LoadResult result;
    fixedwidth::ErrorFile errors(path);
    fixedwidth::CompanionFile deferred = dependentsFile(path);
    try {
        auto reader = std::make_unique<fixedwidth::RecordReader>(path, kRecordBytes, kSource);
        errors.remove();
        deferred.remove();
        reader->requireRecords(kSource);

        // The savepoints keep the pages they change in memory, not in a file.
        conn_.execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
        group_ = {};
        conn_.beginTransaction();
        int sinceCommit = 0;
        qint32 firstPassLines = 0;
        QString record;
        while (true) {
            while (reader->next(record)) {
                if (progress && !progress->step(reader->lineNumber(), reader->total())) {
                    result.cancelled = true;
                    break;
                }
                QString message = ValidateMemberRecord(record);
                if (message.isEmpty()) {
                    message = storeWhole(record);
                    if (!retrying && message == kInsuredNotFound)
                        message.clear();
                }
                if (!message.isEmpty()) {
                    ++counts_.discarded;
                    errors.write(record, message);
                }
                if (++sinceCommit >= kRecordsPerCommit) {
                    releaseGroup();
                    conn_.commit();
                    conn_.beginTransaction();
                    sinceCommit = 0;
                }
            }
            releaseGroup();
            reader->close();
            if (!retrying)
                firstPassLines = reader->lineNumber() - (result.cancelled ? 1 : 0);
            if (result.cancelled || !dependents)
                break;
            dependents = false;
            retrying = true;
            if (progress)
                progress->retryStarted();
            reader =
                std::make_unique<fixedwidth::RecordReader>(deferred.path(), kRecordBytes, kSource);
        }
        conn_.commit();
        deferred.remove();
        // What the user sees counted is what was read, not the estimate from the size.
        counts_.total = firstPassLines;
    } catch (const MvError& e) {
        keepWholeRecords();
        throw MvError(kObjectErrorBase, e.source(),
                      QStringLiteral("Error reading members bulk file: ") + e.description());
    }
    result.counts = counts_;
    result.summary = fixedwidth::summaryText(counts_, true);
    return result;
}

} // namespace memberfile
