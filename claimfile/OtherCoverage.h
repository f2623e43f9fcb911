#pragma once

#include <QString>

namespace db {
class Connection;
}

// One other plan of a claim (secondary or tertiary) as the other-coverage loops need it:
// the plan's payer, its insured with the member number at that payer, and the patient's
// relationship to that insured.
struct OtherCoverage
{
    bool present = false; // the claim names the plan
    QString problem;      // what keeps the loops from being written, for the user
    QString relationship;
    QString groupNo, groupName;
    QString insuredType, lastName, firstName, middleName, memberNo;
    QString address1, address2, city, state, zipCode;
    QString payerName, payerETIN;

    bool complete() const { return problem.isEmpty(); }
};

// `planColumn` and `insuredColumn` name the claim's columns of the plan
// ("SecondaryPayerID", "SecondaryInsuredID" or the tertiary pair).
OtherCoverage readOtherCoverage(db::Connection& connection, int claimID, const QString& planColumn,
                                const QString& insuredColumn);
