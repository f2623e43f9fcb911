/*
 * Writes one claim into the claim document: the subscriber, the patient when that is someone else,
 * the claim data, the providers, the other plans and the service lines, in that order.
 * WriteClaimLoops drives the other methods. Mapped values come through var, which reads the claim
 * row while the state's current line number is 0 and the service line row afterwards, so all
 * claim-level segments have to be written before the line loop starts. Values go to the document
 * writer segment by segment, and content the claim cannot express raises MvError, by which time
 * part of the claim may already be in the document.
 */
#include "claimfile/ClaimLoopWriter.h"

#include "claimfile/BatchInterchangeBuilder.h"
#include "claimfile/BuildState.h"
#include "claimfile/ClaimDocumentWriter.h"
#include "claimfile/ClaimVariableMap.h"
#include "claimfile/OtherCoverage.h"
#include "claimfile/X12Codes.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"

// Texts built into the segments at compile time: a build writes thousands of them.
using namespace Qt::StringLiterals;

namespace {

// The source given with each MvError raised here, the helper methods' included, so it names the
// entry point and not the method that threw.
const QString kSource = QStringLiteral("WriteClaimLoops");

// Text made up of white space alone counts as blank, like empty or null text.
bool isBlank(const QString& s)
{
    return s.trimmed().isEmpty();
}

// An exact, case-sensitive match. It decides two omissions: the subscriber's REF, and the
// rendering provider's "SY" number beside an NPI.
bool isMedicare(const QString& filingIndicator)
{
    return filingIndicator == QLatin1String("MA") || filingIndicator == QLatin1String("MB");
}

// Sex when the member has none recorded: the guide's "unknown".
const char* kUnknownSex = "U";

// Only a blank is replaced; any other recorded value passes through unchanged and unchecked.
QString sexCode(const QString& sex)
{
    return isBlank(sex) ? QString::fromLatin1(kUnknownSex) : sex;
}

} // namespace

// The object carries lookups from claim to claim: the columns found by var and the provider rows
// read by WriteProviderLoops. They presume that later claims bring rows with the same columns.
ClaimLoopWriter::ClaimLoopWriter(ClaimDocumentWriter& writer, const ClaimVariableMap& map,
                                 BuildState& state)
    : w_(writer), map_(map), s_(state)
{
}

// Gives a mapped variable's text for the current row. The same name may resolve differently for
// claim and line rows, hence two slot tables. During the line loop even a claim variable is looked
// up among the line rows.
QString ClaimLoopWriter::var(const char* name) const
{
    // Each name is resolved to its entry and column once per build, for the claim rows and
    // for the line rows (whose slices share their columns); whatever does not resolve
    // cleanly goes through the map, which says why.
    const bool line = s_.lngCurrentLine != 0;
    const db::Recordset& rows = line ? s_.oLineRows : s_.oClaimRows;
    auto& resolved = line ? lineSlots_ : claimSlots_;
    auto it = resolved.find(name);
    if (it == resolved.end()) {
        Slot slot;
        slot.entry = map_.entryOf(name);
        // A known entry without a column is marked kNoColumn, which keeps it apart from an entry
        // whose column the rows do not have.
        if (slot.entry >= 0)
            slot.column = map_.entryHasColumn(slot.entry)
                              ? rows.fieldIndex(map_.entryColumn(slot.entry))
                              : kNoColumn;
        // Unresolved names are stored as well, so entry and column are searched once per name and
        // kind of row.
        it = resolved.emplace(name, slot).first;
    }
    const Slot& slot = it->second;
    if (slot.column == kNoColumn)
        return QString();
    // The direct read below needs a known entry, an existing column and a current row; when one of
    // them is lacking, the map produces the text.
    if (slot.entry < 0 || slot.column < 0 || rows.eof())
        return map_.variableText(s_, name);
    return map_.entryText(slot.entry, rows.valueRef(slot.column));
}

// Reads the claim row directly instead of through var, so that messages raised inside the line
// loop still name the claim.
QString ClaimLoopWriter::claimNumber() const
{
    return s_.oClaimRows.text(QStringLiteral("ClaimNumber"));
}

// Expects the claim rows to stand on the claim, lngCurrentClaimID to match it and lngCurrentLine
// to be 0. Afterwards the line number is one past the last row, 4 after three rows, and it has to
// be 0 again before another claim is written.
void ClaimLoopWriter::WriteClaimLoops()
{
    const QString storedRelationship = var("v2000B_SBR02");
    const QString filingIndicator = var("v2000B_SBR09");
    const bool patientIsSubscriber = storedRelationship == QLatin1String("18");
    // Only "18", the subscriber himself, goes into the subscriber's SBR. Any other relationship
    // belongs to the patient and is sent in the PAT segment below.
    const QString relationship = patientIsSubscriber ? storedRelationship : QString();

    // The hierarchy numbers are constants: subscriber 2 under 1, patient 3 under 2. That works
    // only while each claim has its own run of HL numbers. The last value announces whether a
    // patient level follows: "0" for none, "1" for one.
    w_.WriteHL({u"2"_s, u"1"_s, u"22"_s, patientIsSubscriber ? u"0"_s : u"1"_s});
    // Compared as text, not as a number: "15" sorts after "0" and gives "1", coordination of
    // benefits, while "0" and empty text give "6", none.
    const QString secondary = var("v2000B_SBR06");
    w_.WriteSBR({var("v2000B_SBR01"), relationship, var("v2000B_SBR03"), var("v2000B_SBR04"), u""_s,
                 secondary.compare(QLatin1String("0")) > 0 ? u"1"_s : u"6"_s, u""_s, u""_s,
                 filingIndicator});
    w_.WriteNM1({u"IL"_s, var("v2010BA_NM102"), var("v2010BA_NM103"), var("v2010BA_NM104"),
                 var("v2010BA_NM105"), u""_s, var("v2010BA_NM107"), u"MI"_s, var("v2010BA_NM109"),
                 u""_s, u""_s});
    // Address and demographics describe the patient, so they stand here only when subscriber and
    // patient are one person; otherwise the patient level carries them.
    if (patientIsSubscriber) {
        w_.WriteN3({var("v2010BA_N301"), var("v2010BA_N302")});
        w_.WriteN4(
            {var("v2010BA_N401"), var("v2010BA_N402"), var("v2010BA_N403"), u""_s, u""_s, u""_s});
        // A demographics segment without its date is no segment the payer can read.
        const QString birthDate = var("v2010BA_DMG02");
        if (!isBlank(birthDate))
            w_.WriteDMG({u"D8"_s, birthDate, sexCode(var("v2010BA_DMG03")), u""_s, u""_s, u""_s,
                         u""_s, u""_s, u""_s});
    }
    if (!isMedicare(filingIndicator))
        w_.WriteREF({var("v2010BA_REF01_1"), var("v2010BA_REF02_1"), u""_s, u""_s});
    // The payer's name and identifier come from the build state, not from the variable map.
    w_.WriteNM1({u"PR"_s, u"2"_s, s_.strPayerName, u""_s, u""_s, u""_s, u""_s, u"PI"_s,
                 s_.strPayerETIN, u""_s, u""_s});

    // The same test as patientIsSubscriber, so a patient level is written exactly when the
    // subscriber's HL announced one.
    if (var("v2000B_SBR02") != QLatin1String("18")) {
        // The requirement check refuses any other code before a number is drawn; a code
        // of no meaning to the payer is never sent in its place.
        const QString patientRelationship = var("v2000C_PAT01");
        if (!x12codes::isPatientRelationship(patientRelationship))
            throw MvError(kErrClaimContent, kSource,
                          QStringLiteral("Claim %1: '%2' is no patient relationship of the dental "
                                         "claim.")
                              .arg(claimNumber(), patientRelationship));
        w_.WriteHL({u"3"_s, u"2"_s, u"23"_s, u"0"_s});
        w_.WritePAT({patientRelationship, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s});
        w_.WriteNM1({u"QC"_s, u"1"_s, var("v2010CA_NM103"), var("v2010CA_NM104"),
                     var("v2010CA_NM105"), u""_s, var("v2010CA_NM107"), u"MI"_s,
                     var("v2010CA_NM109"), u""_s, u""_s});
        w_.WriteN3({var("v2010CA_N301"), var("v2010CA_N302")});
        w_.WriteN4(
            {var("v2010CA_N401"), var("v2010CA_N402"), var("v2010CA_N403"), u""_s, u""_s, u""_s});
        const QString birthDate = var("v2010CA_DMG02");
        if (!isBlank(birthDate))
            w_.WriteDMG({u"D8"_s, birthDate, sexCode(var("v2010CA_DMG03")), u""_s, u""_s, u""_s,
                         u""_s, u""_s, u""_s});
        const QString ssnCode = var("v2010CA_REF01");
        const QString ssn = var("v2010CA_REF02");
        // A qualifier without a number, or a number without its qualifier, identifies nobody, so
        // both are required.
        if (!isBlank(ssnCode) && !isBlank(ssn))
            w_.WriteREF({ssnCode, ssn, u""_s, u""_s});
    }

    // These three read claim variables through var and therefore have to run before the current
    // line becomes 1.
    WriteClaimInformationLoop();
    WriteProviderLoops(filingIndicator);
    WriteOtherCoverage(filingIndicator);

    // A claim with no entry in lineRuns gets the empty run {0, 0}; the loop then writes nothing
    // and the check after it refuses the claim.
    const auto run = s_.lineRuns.value(s_.lngCurrentClaimID, {0, 0});
    s_.oLineRows = s_.oBatchLineRows.slice(run.first, run.second);
    s_.oLineRows.moveFirst();
    // From here on var reads the line rows.
    s_.lngCurrentLine = 1;
    int written = 0;
    // Two counters run: lngCurrentLine follows the rows, written follows the output. If the second
    // of three rows has no procedure code, rows 1 and 3 go out as LX 1 and LX 2.
    while (!s_.oLineRows.eof()) {
        // LX counts the written lines, so a skipped line leaves no gap.
        if (WriteServiceLine(s_.lngCurrentLine, written + 1))
            ++written;
        s_.oLineRows.moveNext();
        ++s_.lngCurrentLine;
    }
    if (written == 0)
        throw MvError(kErrClaimContent, kSource,
                      QStringLiteral("Claim %1 has no service line with a procedure code.")
                          .arg(claimNumber()));
}

// Writes the CLM segment and the dates, tooth status, amounts, references and note that belong to
// the whole claim. Optional values are passed on even when empty; whether such a segment appears
// is the document writer's decision.
void ClaimLoopWriter::WriteClaimInformationLoop()
{
    // Pairs a flag variable of the claim with the related-causes code it stands for.
    struct Cause
    {
        const char* variable;
        const char* code;
    };
    // "Another party responsible" stays on the claim but has no code in the dental guide.
    static const Cause causes[] = {
        {"CondRelAutoAccident", "AA"}, {"CondRelEmployment", "EM"}, {"CondRelOtherAccident", "OA"}};
    // Codes are packed to the front in table order: employment and another accident give "EM",
    // "OA" and an empty third, and no accident state, since "AA" is absent.
    QStringList codes;
    for (const auto& c : causes) {
        if (var(c.variable) == QLatin1String("True"))
            codes << QString::fromLatin1(c.code);
    }
    // The accident state belongs to an auto accident; alone it makes no related-causes
    // element.
    const QString accidentState =
        codes.contains(QLatin1String("AA")) ? var("v2300_CLM11_04") : QString();
    // Padding to three keeps codes[0] to codes[2] valid and the later CLM values in their places.
    while (codes.size() < 3)
        codes << QString();

    // Only the exact text "False" gives "PB"; an empty or any other value leaves the element
    // empty.
    const QString submissionReason =
        var("v2300_CLM19") == QLatin1String("False") ? QStringLiteral("PB") : QString();
    const QString release = var("v2300_CLM09");
    // "Y" and "A" both count as a release; everything else, an empty value included, becomes "N".
    const QString releaseCode = (release == QLatin1String("Y") || release == QLatin1String("A"))
                                    ? QStringLiteral("Y")
                                    : QStringLiteral("N");
    const QString resubmission = var("v2300_REF02_F8");
    // A reference to an earlier claim makes this one a replacement, frequency "7"; without it the
    // claim is an original, "1". The same reference goes out below as REF F8, so the two agree.
    const QString frequency = isBlank(resubmission) ? QStringLiteral("1") : QStringLiteral("7");

    // Composite elements are laid flat, so position matters: entries 5 to 7 are the parts of CLM05
    // and entries 13 to 17 those of CLM11. A value added or removed here shifts everything behind
    // it.
    QStringList clm = {var("v2300_CLM01"),
                       var("v2300_CLM02"),
                       "",
                       "",
                       var("v2300_CLM05_01"),
                       "",
                       frequency,
                       var("v2300_CLM06"),
                       var("v2300_CLM07"),
                       var("v2300_CLM08"),
                       releaseCode,
                       "",
                       codes[0],
                       codes[1],
                       codes[2],
                       accidentState,
                       ""};
    // Entries 18 to 24 are the unused CLM12 to CLM18, which puts the submission reason at entry
    // 25, CLM19; one empty entry, CLM20, closes the list at 26.
    for (int i = 18; i <= 24; ++i)
        clm << QString();
    clm << submissionReason << QString();
    w_.WriteCLM(clm);

    w_.WriteDTP({u"330"_s, u"D8"_s, var("v2300_DTP03_330_1")});
    w_.WriteDTP({u"439"_s, u"D8"_s, var("v2300_DTP03_439_1")});
    w_.WriteDTP({u"452"_s, u"D8"_s, var("v2300_DTP03_452_1")});
    if (var("v2300_DN103") == QLatin1String("True"))
        w_.WriteDN1({u""_s, var("v2300_DN102"), u"Y"_s});
    writeMissingTeeth(var("v2300_DN2_1"), true);
    writeMissingTeeth(var("v2300_DN2_2"), false);
    w_.WriteAMT({u"F5"_s, var("v2300_AMT02_F5"), u""_s});
    w_.WriteREF({u"G3"_s, var("v2300_REF_G3"), u""_s});
    w_.WriteREF({u"F8"_s, resubmission, u""_s, u""_s});
    w_.WriteREF({u"9F"_s, var("v2300_REF_9F"), u""_s});
    w_.WriteNTE({u"ADD"_s, var("v2300_NTE02_1")});
}

// Takes a comma-separated list of zero-based positions and writes one DN2 per position, in list
// order; a repeated position is written again. Permanent teeth run from 0 to 31, primary teeth
// from 0 to 19.
void ClaimLoopWriter::writeMissingTeeth(const QString& list, bool permanent)
{
    if (list.isEmpty())
        return;
    const int last = permanent ? 31 : 19;
    for (const QString& part : list.split(QLatin1Char(','))) {
        // Empty parts, such as the one after a trailing comma, are passed over and not treated as
        // errors.
        if (isBlank(part))
            continue;
        bool ok = false;
        const int position = part.trimmed().toInt(&ok);
        // Anything that is not a number in range stops the claim, since it would otherwise name a
        // tooth that does not exist. Teeth earlier in the list have been written by then.
        if (!ok || position < 0 || position > last)
            throw MvError(
                kErrClaimContent, kSource,
                QStringLiteral("Claim %1: '%2' is no position of the missing %3 teeth.")
                    .arg(claimNumber(), part,
                         permanent ? QStringLiteral("permanent") : QStringLiteral("primary")));
        // Permanent teeth are numbered from 1, so position 15 becomes "16"; primary teeth are
        // lettered from "A", so position 3 becomes "D" and 19 becomes "T".
        const QString tooth =
            permanent ? QString::number(position + 1) : QString(QChar(char16_t(65 + position)));
        w_.WriteDN2({tooth, u"M"_s, u""_s, u""_s, u""_s});
    }
}

// Writes the referring provider, the rendering provider and the service facility. The first is
// read from the database, the second comes mostly from the claim's variables, and both adjust
// their identifiers when the provider uses an NPI.
void ClaimLoopWriter::WriteProviderLoops(const QString& filingIndicator)
{
    db::Connection& connection = *s_.oBatchConnection;
    const db::Recordset& claim = s_.oClaimRows;

    // Referring provider (2310A).
    const QVariant referringID = claim.value(QStringLiteral("ReferringProviderID"));
    // A claim without a referring provider gets a key of its own, which no numeric identifier can
    // equal.
    const QString referringKey =
        referringID.isNull() ? QStringLiteral("\x01null") : referringID.toString();
    // The query asks by claim but selects provider columns only, so its row serves every claim
    // with the same referring provider. Without a provider the left join still returns a row, all
    // null, and the last-name test below then writes nothing.
    auto cachedRef = referring_.constFind(referringKey);
    if (cachedRef == referring_.constEnd())
        cachedRef = referring_.insert(
            referringKey,
            connection.query(
                QStringLiteral(
                    "SELECT mp.EntityTypeID AS RefProvEntityType, mp.LastName AS "
                    "RefProvLastName, mp.FirstName AS RefProvFirstName, mp.MiddleName AS "
                    "RefProvMiddleName, mp.NameSuffix AS RefProvNameSuffix, mp.EtinType AS "
                    "RefProvIDCode, mp.ETIN AS RefProvID, mp.TaxonomyCode AS "
                    "RefProvTaxonomyCode, mp.UseNPI AS UseNPI, mp.NPINumber AS NPINumber "
                    "FROM Claims c LEFT JOIN MasterProviders mp "
                    "ON mp.ProviderID = c.ReferringProviderID WHERE c.ClaimID = ?"),
                {s_.lngCurrentClaimID}));
    db::Recordset ref = *cachedRef;
    if (!ref.isEmpty()) {
        ref.moveFirst();
        auto t = [&](const char* f) { return ClaimVariableMap::valueText(f, ref.value(f)); };
        const QString type = t("RefProvIDCode");
        QString nm108, nm109, ref01, ref02;
        // An NPI takes the NM1 identifier and moves the other number to REF: type "24" gives XX
        // with the NPI, then EI with the number. Without an NPI, "24" and "34" stay in NM1, and
        // any other type goes to REF alone.
        if (db::isYes(ref.value(u"UseNPI"_s))) {
            nm108 = "XX";
            nm109 = t("NPINumber");
            ref01 = type == "24" ? "EI" : type == "34" ? "SY" : type;
            ref02 = t("RefProvID");
        } else if (type == "24" || type == "34") {
            nm108 = type;
            nm109 = t("RefProvID");
        } else {
            ref01 = type;
            ref02 = t("RefProvID");
        }
        if (!isBlank(t("RefProvLastName"))) {
            w_.WriteNM1({u"DN"_s, t("RefProvEntityType"), t("RefProvLastName"),
                         t("RefProvFirstName"), t("RefProvMiddleName"), u""_s,
                         t("RefProvNameSuffix"), nm108, nm109, u""_s, u""_s});
            w_.WritePRV({u"RF"_s, u"ZZ"_s, t("RefProvTaxonomyCode"), u""_s, u""_s, u""_s});
            w_.WriteREF({ref01, ref02, u""_s, u""_s});
        }
    }

    // Rendering provider (2310B).
    const QString idCode = var("v2310B_NM108");
    QString nm108 = idCode;
    QString nm109 = var("v2310B_NM109");
    QString ref01, ref02;
    // As above, the NPI displaces the mapped identifier, but only "24" and "34" are carried over
    // to REF, the latter not for Medicare. With any other qualifier ref01 and ref02 stay empty.
    if (db::isYes(claim.value(u"RenProvUseNPI"_s))) {
        nm108 = "XX";
        nm109 = ClaimVariableMap::valueText("RenProvNPINumber", claim.value(u"RenProvNPINumber"_s));
        if (idCode == "24") {
            ref01 = "EI";
            ref02 = var("v2310B_NM109");
        } else if (idCode == "34" && !isMedicare(filingIndicator)) {
            ref01 = "SY";
            ref02 = var("v2310B_NM109");
        }
    }
    // PRV and the REF segments describe the provider named in NM1, so they are held back when
    // there is no last name.
    const bool rendering = !isBlank(var("v2310B_NM103"));
    w_.WriteNM1({u"82"_s, var("v2310B_NM102"), var("v2310B_NM103"), var("v2310B_NM104"),
                 var("v2310B_NM105"), u""_s, var("v2310B_NM107"), nm108, nm109, u""_s, u""_s});
    if (rendering) {
        w_.WritePRV({u"PE"_s, u"ZZ"_s, var("v2310B_PRV03"), u""_s, u""_s, u""_s});
        // The rendering provider's identifier at the payer: its own plan row, or the row of
        // the claim's payer for the rendering provider. Claims of a batch share them, so
        // each is read once per build.
        const QVariant rendPlan = claim.value(u"RendProvPayerInfo"_s);
        // Null means no payer identifier is written, 0 means it is found through the claim's
        // payer, and any other value is the PayerInfo row itself.
        if (!rendPlan.isNull()) {
            const bool payersRow = rendPlan.toLongLong() == 0;
            const QVariant planID = claim.value(u"PayerID"_s);
            const QVariant providerID = claim.value(u"RenderingProviderID"_s);
            // The wording keeps the two kinds of key apart: "plan 12" can never meet "payer 12
            // provider 3".
            const QString key = payersRow ? QStringLiteral("payer %1 provider %2")
                                                .arg(planID.toString(), providerID.toString())
                                          : QStringLiteral("plan %1").arg(rendPlan.toString());
            auto it = renderingPlans_.find(key);
            if (it == renderingPlans_.end()) {
                // The claim's PayerID is matched to PayerInfoID; that row's own PayerID then leads
                // to the rendering provider's row for the same payer. Several rows may match, and
                // the ordering makes the lowest PayerInfoID the one used.
                db::Recordset rows =
                    payersRow
                        ? connection.query(
                              QStringLiteral(
                                  "SELECT ri.Qualifier, ri.Identifier FROM PayerInfo cp "
                                  "JOIN PayerInfo ri ON ri.ProviderID = ? AND ri.PayerID = "
                                  "cp.PayerID WHERE cp.PayerInfoID = ? ORDER BY ri.PayerInfoID"),
                              {providerID, planID})
                        : connection.query(QStringLiteral("SELECT Qualifier, Identifier FROM "
                                                          "PayerInfo WHERE PayerInfoID = ?"),
                                           {rendPlan});
                // Positioned before it is stored, because later claims read the stored rows
                // without moving them.
                rows.moveFirst();
                it = renderingPlans_.insert(key, rows);
            }
            const db::Recordset& plan = *it;
            if (!plan.isEmpty())
                w_.WriteREF({plan.text(u"Qualifier"_s), plan.text(u"Identifier"_s)});
        }
        w_.WriteREF({ref01, ref02});
    }

    // Service facility (2310C): the guide knows only "FA", always an organisation, always
    // with its identifier, and without an address.
    const QString facilityType = var("v2310C_NM101");
    const QString facilityName = var("v2310C_NM103");
    const QString facilityQualifier = var("v2310C_NM108");
    const QString facilityID = var("v2310C_NM109");
    // The stored facility type only has to be present; its value is not sent.
    if (!isBlank(facilityType) && !isBlank(facilityName) && !isBlank(facilityID))
        w_.WriteNM1({u"FA"_s, u"2"_s, facilityName, u""_s, u""_s, u""_s, u""_s, facilityQualifier,
                     facilityID, u""_s, u""_s});
}

// Reads each other plan of the claim afresh and writes its insured and payer after an SBR of its
// own. A plan that is not there is skipped, but one that is there and incomplete stops the claim.
void ClaimLoopWriter::WriteOtherCoverage(const QString& filingIndicator)
{
    // Loops 2320, 2330A and 2330B, one set per other plan, in the order of responsibility.
    struct Plan
    {
        const char* responsibility;
        const char* planColumn;
        const char* insuredColumn;
    };
    // The table's order is the output order: secondary before tertiary.
    static const Plan plans[] = {{"S", "SecondaryPayerID", "SecondaryInsuredID"},
                                 {"T", "TerciaryPayerID", "TerciaryInsuredID"}};
    for (const auto& p : plans) {
        // A null column converts to 0, so it is skipped like an explicit 0.
        if (s_.oClaimRows.value(QString::fromLatin1(p.planColumn)).toLongLong() <= 0)
            continue;
        const OtherCoverage other = readOtherCoverage(*s_.oBatchConnection, s_.lngCurrentClaimID,
                                                      QString::fromLatin1(p.planColumn),
                                                      QString::fromLatin1(p.insuredColumn));
        if (!other.present)
            continue;
        if (!other.complete())
            throw MvError(kErrClaimContent, kSource,
                          QStringLiteral("Claim %1: %2").arg(claimNumber(), other.problem));
        // Release and assignment come from the claim's own variables, with the same reduction to
        // "Y" or "N" as in CLM.
        const QString release = var("v2300_CLM09");
        w_.WriteSBR({QString::fromLatin1(p.responsibility), other.relationship, other.groupNo,
                     other.groupName, u""_s, u""_s, u""_s, u""_s, filingIndicator});
        w_.WriteOI({u""_s, u""_s, var("v2300_CLM08"), u""_s, u""_s,
                    (release == QLatin1String("Y") || release == QLatin1String("A"))
                        ? QStringLiteral("Y")
                        : QStringLiteral("N")});
        w_.WriteNM1({u"IL"_s, other.insuredType, other.lastName, other.firstName, other.middleName,
                     u""_s, u""_s, u"MI"_s, other.memberNo, u""_s, u""_s});
        w_.WriteN3({other.address1, other.address2});
        w_.WriteN4({other.city, other.state, other.zipCode, u""_s, u""_s, u""_s});
        w_.WriteNM1({u"PR"_s, u"2"_s, other.payerName, u""_s, u""_s, u""_s, u""_s, u"PI"_s,
                     other.payerETIN, u""_s, u""_s});
    }
}

// Writes the current row as one service line and returns whether it did; the caller advances the
// LX number only on true.
bool ClaimLoopWriter::WriteServiceLine(int lineNumber, int writtenLineNumber)
{
    // The line's variables read the state's current line, which is this one; they are
    // named without its suffix.
    Q_ASSERT(lineNumber == s_.lngCurrentLine);
    Q_UNUSED(lineNumber);
    auto v = [&](const char* name) { return var(name); };
    const QString code = v("v2400_SV301_02");
    // Tested before LX is written, so that a row without a procedure code leaves no empty line
    // behind.
    if (isBlank(code))
        return false;
    w_.WriteLX({QString::number(writtenLineNumber)});
    // Flat again: entries 1 to 7 are the parts of SV301, entries 10 to 14 those of SV304, and the
    // five empty ones at the end stand for SV307 to SV311.
    w_.WriteSV3({u"AD"_s,
                 code,
                 v("v2400_SV301_03"),
                 v("v2400_SV301_04"),
                 v("v2400_SV301_05"),
                 v("v2400_SV301_06"),
                 v("v2400_SV301_07"),
                 v("v2400_SV302"),
                 v("v2400_SV303"),
                 v("v2400_SV304_01"),
                 v("v2400_SV304_02"),
                 v("v2400_SV304_03"),
                 v("v2400_SV304_04"),
                 v("v2400_SV304_05"),
                 v("v2400_SV305"),
                 v("v2400_SV306"),
                 u""_s,
                 u""_s,
                 u""_s,
                 u""_s,
                 u""_s});
    // The last five values are the parts of one composite, TOO03, the surfaces of the tooth in
    // TOO02.
    w_.WriteTOO({u"JP"_s, v("v2400_TOO02"), v("v2400_TOO03_01"), v("v2400_TOO03_02"),
                 v("v2400_TOO03_03"), v("v2400_TOO03_04"), v("v2400_TOO03_05")});
    w_.WriteDTP({u"472"_s, u"D8"_s, v("v2400_DTP03_472")});
    w_.WriteDTP({u"441"_s, u"D8"_s, v("v2400_DTP03_441")});
    w_.WriteREF({u"6R"_s, v("v2400_REF02_6R"), u""_s, u""_s});
    return true;
}
