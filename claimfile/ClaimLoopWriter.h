#pragma once

#include "platform/db/Recordset.h"

#include <QHash>
#include <QString>

#include <unordered_map>

struct BuildState;
class ClaimDocumentWriter;
class ClaimVariableMap;

// The loops of one claim between its billing provider and its trailer: subscriber, payer,
// patient, claim information, providers and service lines.
class ClaimLoopWriter
{
public:
    ClaimLoopWriter(ClaimDocumentWriter& writer, const ClaimVariableMap& map, BuildState& state);

    void WriteClaimLoops();
    void WriteClaimInformationLoop();
    void WriteProviderLoops(const QString& filingIndicator);
    // The other plans of the claim (loops 2320, 2330A, 2330B).
    void WriteOtherCoverage(const QString& filingIndicator);
    // Returns whether the line was written (a line without procedure code is not).
    bool WriteServiceLine(int lineNumber, int writtenLineNumber);

private:
    QString var(const char* name) const;
    QString claimNumber() const;
    void writeMissingTeeth(const QString& list, bool permanent);

    ClaimDocumentWriter& w_;
    const ClaimVariableMap& map_;
    BuildState& s_;
    // The referring provider's row by the claim's ReferringProviderID, read once per build.
    QHash<QString, db::Recordset> referring_;
    // The rendering provider's identifier rows at the payer, by plan and provider.
    QHash<QString, db::Recordset> renderingPlans_;
    // The variables by name, resolved to the map's entry and the rows' column. The names
    // are the loops' own string constants, so their address identifies them.
    struct Slot
    {
        int entry = -1;
        int column = -1;
    };
    static constexpr int kNoColumn = -2;
    mutable std::unordered_map<const char*, Slot> claimSlots_, lineSlots_;
};
