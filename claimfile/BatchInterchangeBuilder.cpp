#include "claimfile/BatchInterchangeBuilder.h"

#include "claimfile/ClaimDocumentWriter.h"
#include "claimfile/ClaimLoopWriter.h"
#include "claimfile/ClaimRequirements.h"
#include "claimfile/ClaimVariableMap.h"
#include "claimfile/VasquilSettings.h"
#include "claimfile/X12Version.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"
#include "services/SharedServices.h"

// Texts built into the segments at compile time: a build writes thousands of them.
using namespace Qt::StringLiterals;

namespace {

const QString kSource = QStringLiteral("BuildBatchInterchange");

// Every Claims column except InsuredID, which the query replaces with the insured's member
// number at the payer.
QString claimColumns(db::Connection& connection)
{
    const auto info = connection.query(QStringLiteral("PRAGMA table_info(Claims)"));
    QStringList columns;
    for (int row = 0; row < info.recordCount(); ++row) {
        const QString name = info.textAt(row, QStringLiteral("name"));
        if (name.compare(QLatin1String("InsuredID"), Qt::CaseInsensitive) != 0)
            columns << QStringLiteral("c.\"%1\"").arg(name);
    }
    return columns.join(QStringLiteral(", "));
}

QString claimsQuery(const QString& columns)
{
    return QStringLiteral(
               "SELECT %1, "
               "'P' AS PayerResponsability, "
               "pat.Weight AS PatientWeight, pat.PregnancyInd AS PatientPregnancyInd, "
               "ins.EntityType AS InsuredType, ins.LastName AS InsuredLastName, "
               "ins.FirstName AS InsuredFirstName, ins.MiddleName AS InsuredMiddleName, "
               "pmn.MemberNo AS PatientMemberNo, imn.MemberNo AS InsuredID, "
               "ins.AddressLine1 AS InsuredAddress1, ins.AddressLine2 AS InsuredAddress2, "
               "ins.City AS InsuredCity, ins.State AS InsuredState, "
               "ins.ZipCode AS InsuredZipCode, ins.BirthDate AS InsuredBirthDate, "
               "ins.Sex AS InsuredSex, 'SY' AS InsuredSSNCode, ins.SSN AS InsuredSSN, "
               "imn.GroupNo AS InsuredGroupNumber, imn.GroupName AS InsuredGroupName, "
               "pat.LastName AS PatientLastName, pat.FirstName AS PatientFirstName, "
               "pat.MiddleName AS PatientMiddleName, pat.AddressLine1 AS PatientAddress1, "
               "pat.AddressLine2 AS PatientAddress2, pat.City AS PatientCity, "
               "pat.State AS PatientState, pat.ZipCode AS PatientZipCode, "
               "pat.BirthDate AS PatientBirthDate, pat.Sex AS PatientSex, "
               "'SY' AS PatientSSNCode, pat.SSN AS PatientSSN, 'Y' AS Signature, "
               "rp.MedicareAssignment AS MedicareAssignment, 'B' AS PatientSignSource, "
               "pat.InfoReleaseCode AS InfoReleaseCode, "
               "rp.EntityTypeID AS RenProvEntityType, rp.LastName AS RenProvLastName, "
               "rp.FirstName AS RenProvFirstName, rp.MiddleName AS RenProvMiddleName, "
               "rp.NameSuffix AS RenProvNameSuffix, rp.EtinType AS RenProvIDCode, "
               "rp.ETIN AS RenProvID, rp.TaxonomyCode AS RenProvTaxonomyCode, "
               "rp.UseNPI AS RenProvUseNPI, rp.NPINumber AS RenProvNPINumber "
               "FROM Claims c "
               "JOIN Members ins ON ins.MemberID = c.InsuredID "
               "JOIN Members pat ON pat.MemberID = c.PatientID "
               "JOIN MasterProviders rp ON rp.ProviderID = c.RenderingProviderID "
               "JOIN PayerInfo pi ON pi.PayerInfoID = c.PayerID AND pi.PayerID > 0 "
               "JOIN MemberNoXPayers pmn ON pmn.MemberID = c.PatientID "
               "AND pmn.PayerID = pi.PayerID "
               "JOIN MemberNoXPayers imn ON imn.MemberID = c.InsuredID "
               "AND imn.PayerID = pi.PayerID "
               "WHERE c.BatchID = ? AND c.BatchID <> 0 AND c.Status = ? "
               "ORDER BY c.ClaimID")
        .arg(columns);
}

db::Recordset firstRow(db::Connection& connection, const QString& sql, const QVariantList& params,
                       const QString& what)
{
    auto rows = connection.query(sql, params);
    if (rows.isEmpty())
        throw MvError(kErrMissingRow, kSource, what);
    rows.moveFirst();
    return rows;
}

QString valueText(const db::Recordset& row, const QString& field)
{
    return ClaimVariableMap::valueText(field, row.value(field));
}

void checkQualifier(const QString& value, const QString& setting, const QString& element)
{
    if (value.size() != x12::kQualifierWidth || value.trimmed().size() != x12::kQualifierWidth)
        throw MvError(kErrInterchangeHeader, kSource,
                      QStringLiteral("The setting %1 must hold a two-character identification "
                                     "qualifier for %2 of the interchange header; it holds '%3'.")
                          .arg(setting, element, value));
}

void checkIdentifier(const QString& value, const QString& setting, const QString& element)
{
    if (value.trimmed().isEmpty() || value.size() > x12::kIdentifierWidth)
        throw MvError(kErrInterchangeHeader, kSource,
                      QStringLiteral("The setting %1 must hold an identifier of 1 to 15 "
                                     "characters for %2 of the interchange header; it holds "
                                     "'%3'.")
                          .arg(setting, element, value));
}

QString fixedWidth(const QString& value)
{
    return value.leftJustified(x12::kIdentifierWidth, QLatin1Char(' '), true);
}

} // namespace

BatchInterchangeBuilder::BatchInterchangeBuilder(ClaimDocumentWriter& writer,
                                                 const ClaimVariableMap& map,
                                                 VasquilSettings& settings,
                                                 db::Connection* connection)
    : writer_(writer), map_(map), settings_(settings), connection_(connection),
      now_([] { return QDateTime::currentDateTime(); })
{
}

void BatchInterchangeBuilder::BuildBatchInterchange(int batchID, QString& interchangeControlNo)
{
    db::Connection own;
    state_ = BuildState{};
    state_.oBatchConnection = connection_ ? connection_ : &own;
    try {
        readBracket_.emplace();
        if (!connection_)
            own.open(services::GetConnectionString());
        build(batchID, interchangeControlNo);
        state_.oBatchConnection = nullptr;
        own.close();
        writer_.FinishDocument();
    } catch (...) {
        readBracket_.reset();
        state_.oBatchConnection = nullptr;
        writer_.DiscardDocument();
        throw;
    }
}

void BatchInterchangeBuilder::build(int batchID, QString& interchangeControlNo)
{
    db::Connection& connection = *state_.oBatchConnection;
    lookups_ = Lookups{};

    // Everything that must fit the fixed-width header is read and checked before a
    // control number is drawn, so a bad setting wastes none.
    const QString chQualifier = settings_.GetCHIdentifierQual();
    chIdentifier_ = services::GetCHIdentifier();
    const QString senderQualifier = settings_.GetDefaultIdentifierType();
    defaultIdentifier_ = settings_.GetDefaultIdentifier();
    const QString applicationID = settings_.GetDefaultApplicationID();
    checkQualifier(senderQualifier, QStringLiteral("DefaultIdentifierType"),
                   QStringLiteral("ISA05"));
    checkIdentifier(defaultIdentifier_, QStringLiteral("DefaultIdentifier"),
                    QStringLiteral("ISA06"));
    checkQualifier(chQualifier, QStringLiteral("CHIdentifierQual"), QStringLiteral("ISA07"));
    checkIdentifier(chIdentifier_, QStringLiteral("CHIdentifier"), QStringLiteral("ISA08"));

    // So is every claim: a refused batch must not cost a number either.
    checkBatchRequirements(connection, batchID);

    readBracket_.reset();
    const QString controlNo = services::NextInterchangeControlNo(connection);
    interchangeControlNo = controlNo;
    const QString groupNo = QString::number(controlNo.toLongLong());

    const QDateTime now = now_();
    date_ = now.toString(QStringLiteral("yyyyMMdd"));
    time_ = now.toString(QStringLiteral("HHmm"));

    writer_.WriteISA({u"00"_s, QString(10, ' '), u"00"_s, QString(10, ' '), senderQualifier,
                      fixedWidth(defaultIdentifier_), chQualifier, fixedWidth(chIdentifier_),
                      date_.mid(2), time_, x12::kInterchangeStandards, x12::kInterchangeVersion,
                      controlNo, u"1"_s, u"P"_s, QString(QLatin1Char(x12::kComponentSeparator))});
    writer_.WriteGS({x12::kFunctionalIdentifier, applicationID, chIdentifier_, date_, time_,
                     groupNo, x12::kResponsibleAgency, x12::kImplementationReference});

    state_.oClaimRows =
        connection.query(claimsQuery(claimColumns(connection)), {batchID, QStringLiteral("S")});
    const int saved =
        connection
            .scalar(QStringLiteral("SELECT COUNT(*) FROM Claims WHERE BatchID = ? AND Status = ?"),
                    {batchID, QStringLiteral("S")})
            .toInt();
    if (saved != state_.oClaimRows.recordCount())
        throw MvError(kErrInconsistentBatch, QString(), QString());

    // The lines of all claims in one read instead of one query per claim.
    state_.oBatchLineRows = connection.query(
        QStringLiteral("SELECT * FROM ClaimsDetails WHERE ClaimID IN (SELECT ClaimID FROM Claims "
                       "WHERE BatchID = ? AND Status = ?) ORDER BY ClaimID, LineID"),
        {batchID, QStringLiteral("S")});
    {
        const int claimColumn = state_.oBatchLineRows.fieldIndex(QStringLiteral("ClaimID"));
        const auto& lines = state_.oBatchLineRows.rows();
        for (int row = 0; row < int(lines.size()); ++row) {
            const qint64 claim = lines[size_t(row)].at(claimColumn).toLongLong();
            auto it = state_.lineRuns.find(claim);
            if (it == state_.lineRuns.end())
                state_.lineRuns.insert(claim, {row, 1});
            else
                ++it->second;
        }
    }

    int setCounter = 0;
    ClaimLoopWriter loops(writer_, map_, state_);
    for (state_.oClaimRows.moveFirst(); !state_.oClaimRows.eof(); state_.oClaimRows.moveNext()) {
        state_.lngCurrentClaimID = state_.oClaimRows.value(QStringLiteral("ClaimID")).toInt();
        state_.lngCurrentLine = 0;
        ++setCounter;
        const QString setNo = QStringLiteral("%1").arg(setCounter % 10000, 4, 10, QLatin1Char('0'));
        writer_.WriteST({x12::kTransactionSetId, setNo});
        writer_.setSegmentCount(0);
        writeTransactionSetHeader(setNo);
        loops.WriteClaimLoops();
        writer_.setCurrentParentToRoot();
        writer_.WriteSE({QString::number(writer_.segmentCount() + 2), setNo});
    }

    writer_.WriteGE({QString::number(setCounter), groupNo});
    writer_.WriteIEA({u"1"_s, controlNo});
}

void BatchInterchangeBuilder::writeTransactionSetHeader(const QString& setNo)
{
    // Claims of one plan and one user share their header but for the set's number.
    const db::Recordset& claim = state_.oClaimRows;
    const QVariant planID = claim.value(QStringLiteral("PayerID"));
    const QString userName = claim.text(QStringLiteral("Username"));
    const QString key = planID.toString() + QLatin1Char('\x1f') + userName;
    auto it = lookups_.headers.constFind(key);
    if (it == lookups_.headers.constEnd())
        it = lookups_.headers.insert(key, headerSegments(planID, userName));
    const HeaderSegments& h = *it;
    state_.strPayerName = h.payerName;
    state_.strPayerETIN = h.payerETIN;

    writer_.WriteBHT({u"0019"_s, u"00"_s, setNo, date_, time_, u"CH"_s});
    writer_.WriteREF({u"87"_s, x12::kImplementationReference});
    writer_.WriteNM1(h.submitter);
    writer_.WritePER(h.contact);
    writer_.WriteNM1(h.receiver);
    writer_.WriteHL({u"1"_s, u""_s, u"20"_s, u"1"_s});
    writer_.WriteNM1(h.billing);
    writer_.WriteN3(h.billingAddress);
    writer_.WriteN4(h.billingPlace);
    writer_.WriteREF(h.billingPlan);
    writer_.WriteREF(h.billingTax);
}

BatchInterchangeBuilder::HeaderSegments
BatchInterchangeBuilder::headerSegments(const QVariant& planID, const QString& userName)
{
    db::Connection& connection = *state_.oBatchConnection;
    const QString claimNumber = state_.oClaimRows.text(QStringLiteral("ClaimNumber"));
    HeaderSegments h;

    // The rows depend only on their keys, and claims of a batch share them: each is read
    // once per build.
    const auto cached = [&](QHash<QString, db::Recordset>& cache, const QString& key,
                            const QString& sql, const QVariant& param,
                            const auto& what) -> const db::Recordset& {
        auto it = cache.constFind(key);
        if (it == cache.constEnd())
            it = cache.insert(key, firstRow(connection, sql, {param}, what()));
        return *it;
    };
    const auto& submitter = cached(
        lookups_.submitter, defaultIdentifier_,
        QStringLiteral("SELECT EntityTypeID, LastName, FirstName, MiddleName, ETIN FROM Entities "
                       "WHERE ETIN = ?"),
        defaultIdentifier_, [&] {
            return QStringLiteral("No submitter entity carries the identifier '%1'.")
                .arg(defaultIdentifier_);
        });
    const QString planKey = planID.toString();
    const auto& billing = cached(
        lookups_.billing, planKey,
        QStringLiteral("SELECT pi.Identifier, pi.Qualifier, mp.EntityTypeID, mp.LastName, "
                       "mp.FirstName, mp.MiddleName, mp.NameSuffix, mp.EtinType, mp.ETIN, "
                       "mp.UseNPI, mp.NPINumber, mp.AddressLine1, mp.AddressLine2, mp.City, "
                       "mp.State, mp.ZipCode FROM MasterProviders mp JOIN PayerInfo pi "
                       "ON mp.ProviderID = pi.ProviderID WHERE pi.PayerInfoID = ?"),
        planID, [&] {
            return QStringLiteral("Claim %1: no billing provider for its plan.").arg(claimNumber);
        });
    const auto& contact = cached(
        lookups_.contact, userName,
        QStringLiteral("SELECT Name, Phone, Email FROM Users WHERE UserName = ?"), userName,
        [&] { return QStringLiteral("Claim %1: no user '%2'.").arg(claimNumber, userName); });
    const auto& receiver =
        cached(lookups_.receiver, chIdentifier_,
               QStringLiteral("SELECT LastName FROM Entities WHERE ETIN = ?"), chIdentifier_, [&] {
                   return QStringLiteral("No clearinghouse entity carries the identifier '%1'.")
                       .arg(chIdentifier_);
               });
    const auto& payer = cached(
        lookups_.payer, planKey,
        QStringLiteral("SELECT e.LastName, e.ETIN FROM Entities e JOIN PayerInfo pi "
                       "ON e.EntityID = pi.PayerID WHERE pi.PayerInfoID = ?"),
        planID,
        [&] { return QStringLiteral("Claim %1: no payer entity for its plan.").arg(claimNumber); });
    if (payer.isNull(QStringLiteral("LastName")) || payer.isNull(QStringLiteral("ETIN")))
        throw MvError(
            kErrMissingRow, kSource,
            QStringLiteral("Claim %1: the payer has no name or no identifier.").arg(claimNumber));
    h.payerName = payer.text(QStringLiteral("LastName"));
    h.payerETIN = payer.text(QStringLiteral("ETIN"));

    h.submitter = QStringList({u"41"_s, valueText(submitter, u"EntityTypeID"_s),
                               submitter.text(u"LastName"_s), submitter.text(u"FirstName"_s),
                               submitter.text(u"MiddleName"_s), u""_s, u""_s, u"46"_s,
                               submitter.text(u"ETIN"_s)});

    QString phone = contact.text(u"Phone"_s);
    phone.removeIf([](QChar c) {
        return c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')') ||
               c == QLatin1Char(' ');
    });
    const QString email = contact.text(u"Email"_s);
    const bool hasPhone = !phone.trimmed().isEmpty();
    const bool hasEmail = !email.trimmed().isEmpty();
    QStringList per = {"IC", contact.text(u"Name"_s), "", "", "", "", "", ""};
    if (hasPhone) {
        per[2] = "TE";
        per[3] = phone;
        if (hasEmail) {
            per[4] = "EM";
            per[5] = email;
        }
    } else if (hasEmail) {
        per[2] = "EM";
        per[3] = email;
    }
    h.contact = per;

    h.receiver = QStringList({u"40"_s, u"2"_s, receiver.text(u"LastName"_s), u""_s, u""_s, u""_s,
                              u""_s, u"46"_s, chIdentifier_});

    const bool useNPI = db::isYes(billing.value(u"UseNPI"_s));
    const QString etinType = billing.text(u"EtinType"_s);
    QString nm108 = etinType;
    QString nm109 = billing.text(u"ETIN"_s);
    QString taxQualifier, taxID;
    if (useNPI) {
        nm108 = "XX";
        nm109 = billing.text(u"NPINumber"_s);
        taxQualifier = etinType == "24" ? "EI" : etinType == "34" ? "SY" : etinType;
        taxID = billing.text(u"ETIN"_s);
    }
    h.billing =
        QStringList({u"85"_s, valueText(billing, u"EntityTypeID"_s), billing.text(u"LastName"_s),
                     billing.text(u"FirstName"_s), billing.text(u"MiddleName"_s), u""_s,
                     billing.text(u"NameSuffix"_s), nm108, nm109});
    h.billingAddress =
        QStringList({billing.text(u"AddressLine1"_s), billing.text(u"AddressLine2"_s)});
    h.billingPlace = QStringList(
        {billing.text(u"City"_s), billing.text(u"State"_s), billing.text(u"ZipCode"_s)});
    h.billingPlan = QStringList({billing.text(u"Qualifier"_s), billing.text(u"Identifier"_s)});
    h.billingTax = QStringList({taxQualifier, taxID});
    return h;
}
