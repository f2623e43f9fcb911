#pragma once

#include "claimfile/BuildState.h"
#include "platform/com/MvError.h"
#include "services/SettingsBracket.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class ClaimDocumentWriter;
class ClaimVariableMap;
class VasquilSettings;
namespace db {
class Connection;
}

// Error number of a batch whose saved claims do not all join to their members, providers
// and plan; the caller turns it into its "Inconsistent batch" message.
constexpr int kErrInconsistentBatch = 1;
// Settings that cannot fill the fixed-width interchange header.
constexpr int kErrInterchangeHeader = kObjectErrorBase + 1100;
// A claim that cannot be written as the guide demands (no lines, no relationship, ...).
constexpr int kErrClaimContent = kObjectErrorBase + 1101;
// A look-up of the build that found no row.
constexpr int kErrMissingRow = kObjectErrorBase + 1102;

// Turns the saved claims of one batch into one 837 dental interchange, written through the
// document writer: envelope, transaction-set header, submitter, receiver and billing
// provider, and per claim the loops of the claim itself.
class BatchInterchangeBuilder
{
public:
    // With a connection (the caller's open session), the build reads through it and draws
    // the control number on it, so a run of batches prepares its statements once; without
    // one, each build opens its own from ConnectionString.
    BatchInterchangeBuilder(ClaimDocumentWriter& writer, const ClaimVariableMap& map,
                            VasquilSettings& settings, db::Connection* connection = nullptr);

    // The writer holds the finished document afterwards. `interchangeControlNo` is set as
    // soon as the number is drawn. On failure the writer's document is discarded.
    void BuildBatchInterchange(int batchID, QString& interchangeControlNo);

    // Tests fix the clock so that documents compare byte for byte.
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    const BuildState& state() const { return state_; }

private:
    void build(int batchID, QString& interchangeControlNo);
    void writeTransactionSetHeader(const QString& setNo);
    // The values of the header's segments for the claims of one plan and one user.
    struct HeaderSegments
    {
        QStringList submitter, contact, receiver, billing, billingAddress, billingPlace,
            billingPlan, billingTax;
        QString payerName, payerETIN;
    };
    HeaderSegments headerSegments(const QVariant& planID, const QString& userName);

    ClaimDocumentWriter& writer_;
    const ClaimVariableMap& map_;
    VasquilSettings& settings_;
    db::Connection* connection_;
    BuildState state_;
    std::function<QDateTime()> now_;
    QString date_;
    QString time_;
    QString defaultIdentifier_;
    QString chIdentifier_;
    // Held over the settings reads before the draw, so the file is loaded once for them;
    // the draw itself loads it afresh.
    std::optional<services::SettingsBracket> readBracket_;
    // The per-claim look-ups of the current build, by their keys.
    struct Lookups
    {
        QHash<QString, db::Recordset> submitter, billing, contact, receiver, payer;
        QHash<QString, HeaderSegments> headers;
    } lookups_;
};
