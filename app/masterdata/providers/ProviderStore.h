#pragma once

#include "platform/grid/GridTypes.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace db {
class Connection;
}

// Reads and writes of MasterProviders and PayerInfo for the provider editors and the
// provider list.
namespace providers {

// Providers entered here are numbered from this id up; the clearinghouse's entity ids
// stay below it, so a synchronisation never meets a local provider's id.
inline constexpr qint32 kLocalProviderIdBase = 1000000000;

// Columns of the plan grid, in the order the grid holds them.
enum PlanColumn {
    kPlanPayerInfoID,
    kPlanProviderID,
    kPlanPayerID,
    kPlanPlanID,
    kPlanIdentifier,
    kPlanQualifier,
    kPlanColumnCount
};

// The role a save gives the provider: the billing and rendering editor or the
// referring-provider editor.
enum class ProviderRole { BillingRendering, Referring };

struct ProviderRecord
{
    qint32 providerId = 0;
    QString etin;
    QString etinType = QStringLiteral("24");
    QString taxonomyCode;
    qint32 entityTypeId = 0;
    QString lastName, firstName, middleName;
    QString addressLine1, addressLine2, city, state, zipCode;
    bool medicareAssignment = true;
    bool isBilling = true;
    bool isRendering = true;
    bool isReferring = false;
    bool active = true;
    QString npiNumber;
    bool useNpi = true;
};

// The next id for a provider entered here: one above the highest id in use, and never
// below kLocalProviderIdBase. MvError when the range is used up.
qint32 nextProviderId(db::Connection& c);

std::optional<ProviderRecord> loadProvider(db::Connection& c, qint32 providerId);

// Name as the billing and rendering lists show it: first, middle and last name joined
// by single blanks.
QString composedName(const ProviderRecord& p);

// Writes the provider and, for the billing and rendering editor, its plan changes (rows
// in the grid's columns) in one transaction. A new provider (providerId 0) gets
// nextProviderId(), stored into `p` only when everything was written. A deleted plan
// that a claim or a rate uses is refused. Any failure leaves the database as it was.
void saveProvider(db::Connection& c, ProviderRecord& p, ProviderRole role,
                  const grid::PendingChanges& plans = {});

// The plan rows of a provider (0: the pending ones), in the grid's columns.
std::vector<QVariantList> loadPlanRows(db::Connection& c, qint32 providerId);

// What holds a plan id.
struct PlanUsage
{
    int claims = 0; // as primary, secondary, tertiary or rendering provider's plan
    int rates = 0;
    bool any() const { return claims > 0 || rates > 0; }
};
PlanUsage planUsage(db::Connection& c, qint64 payerInfoId);
// Why a used plan cannot be deleted; "" when it can.
QString planDeleteRefusal(const PlanUsage& usage);

// Plan rows that no provider owns, left by an interrupted save; a row that a claim or a
// rate names is kept.
void discardPendingPlans(db::Connection& c);

// The active billing and rendering providers by last name: ProviderID, ETIN, FirstName,
// LastName; an SSN shows only its last four digits.
std::vector<QVariantList> listProviders(db::Connection& c);
// "***-**-6789" for "123456789"; "" stays "".
QString maskedSsn(const QString& ssn);

// A provider the clearinghouse sent (not entered here): the next synchronisation writes
// its own data over the provider's fields; its plans stay.
bool cameFromSynchronisation(db::Connection& c, qint32 providerId);
// The fields a synchronisation writes are the same in both records.
bool sameSynchronisedFields(const ProviderRecord& a, const ProviderRecord& b);
// The qualifiers of a provider's secondary identifier that both editors list, one after
// the other and in this order: value, text.
QList<QPair<QString, QString>> licenceQualifiers();

// The question an editor asks before it saves changes to such a provider.
QString synchronisedProviderQuestion();

} // namespace providers
