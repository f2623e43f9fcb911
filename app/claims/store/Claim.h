#pragma once

#include "app/claims/store/ServiceLine.h"
#include "platform/db/Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

namespace db {
class Recordset;
}

namespace claimstore {

// A claim as the claim screens edit it: the columns of its Claims row that the tabs show
// and the save writes, and its service lines. Ids are 0 when none is chosen; texts are as
// the user typed them, the save writes them in capitals.
struct Claim
{
    qint32 claimId = 0;
    qint32 batchId = 0;
    QDateTime creationDate;
    QDateTime statusDate;
    QString status;

    // Claim Info
    QString batchNumber;
    QString claimNumber;
    qint32 payerId = 0; // the primary plan (PayerInfoID)
    qint32 billingProviderId = 0;
    qint32 renderingProviderId = 0;
    qint32 rendProvPayerInfo = 0; // the rendering provider's plan, 0 for none
    QString filingIndicator;
    QString facility;
    qint32 insuredId = 0;
    qint32 patientId = 0;
    QString insuredPatientRelation;

    // Other Info
    qint32 referringProviderId = 0;
    QString referralNumber;
    QDate referralDate;
    QString remarks;
    bool actualServices = true; // false: a predetermination
    bool epsdt = false;
    QString preAuthorizationNumber;
    QString medicaidResubmitCode;
    bool orthTreatment = false;
    QDate orthApplianceDatePlaced;
    std::optional<double> orthMonthRemaining;
    QString otherFacilityType;
    QString otherFacilityName;
    QString otherFacilityAddress;
    QString otherFacilityCity;
    QString otherFacilityState;
    QString otherFacilityZipCode;
    QString otherFacilityIDQualifier;
    QString otherFacilityID;
    bool condRelAutoAccident = false;
    bool condRelEmployment = false;
    bool condRelOtherAccident = false;
    bool condRelAnotherParty = false;
    QString condRelAutoAccidentState;
    QDate condRelAutoAccidentDate;

    // Other Plans; a plan never stored is none, which the list shows apart from plan 0.
    std::optional<qint32> secondaryPayerId;
    qint32 secondaryInsuredId = 0;
    std::optional<qint32> terciaryPayerId;
    qint32 terciaryInsuredId = 0;

    // Claim Detail
    db::Money claimTotal;
    db::Money amountPaid;
    db::Money otherFee;
    QString permanentMissingTeeth; // tooth indexes, "0,15,31"
    QString primaryMissingTeeth;
    // The service lines, in order; nullopt when they were neither read nor collected, and
    // then a save leaves the stored ones as they are.
    std::optional<ServiceLines> lines;

    // What the tabs hold as typed where a value above is read from text, and the state of
    // lists and lines, for the claim check; the store never reads them.
    struct Entered
    {
        QString referralDate;
        QString orthApplianceDatePlaced;
        QString orthMonthRemaining;
        QString condRelAutoAccidentDate;
        QString amountPaid;
        QString otherFee;
        bool renderingPlanUnpicked = false; // the rendering provider has plans, none chosen
        int lines = -1;                     // service lines on the tab; -1 when none shows them
    } entered;
};

// Column and value, as the save writes them.
using ClaimFields = std::vector<std::pair<QString, QVariant>>;

// The Claims columns a save writes, in the order of the claim screens.
const QStringList& savedClaimColumns();

// How the claim tabs write the value's ids, dates and amounts in their boxes and read
// them back, so a claim reads back exactly what it showed.
qint32 idOfText(const QString& text);  // a whole number; "", "00" and no number are 0
QString dateText(const QDate& date);   // "MM/dd/yyyy", "" for none
QDate dateOfText(const QString& text); // a month-first date; invalid when it is none
QString amountText(db::Money amount);  // the exact regional form, two places
db::Money amountOfText(const QString& text);

// The claim of a row of Claims (SELECT *).
Claim claimFromRow(const db::Recordset& row);
// The columns a save writes (savedClaimColumns()), in that order, with their values.
ClaimFields savedFields(const Claim& claim);

} // namespace claimstore
