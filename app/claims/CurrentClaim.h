#pragma once

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace app {

// Which claim is on the claim tabs, shared by every window of the main program. Every
// value starts as 0, empty or false and lives as long as the program.
struct CurrentClaim
{
    // ClaimID of the claim on the tabs; 0 before any claim.
    qint32 lngCurClaimID = 0;
    // BatchID of that claim's batch, or of the batch just created.
    qint32 lngCurBatchID = 0;
    // BatchNumber of the open batch last found or created.
    QString strOpenBatchNumber;
    // PayerInfoID of the primary plan last chosen on the Claim Info tab, as text.
    QString strCurPayerPlan;
    // The claim on the tabs has unsaved changes.
    bool blnClaimChanged = false;
    // The program itself is filling the tabs: change handlers must not mark a change.
    bool blnLoading = false;
    // The claim on the tabs is locked (status M, P, D, V or W).
    bool blnClaimReadOnly = false;
    // The claim on the tabs is one of actual services, not a predetermination: the other
    // information tab keeps it, the service lines' date checks read it.
    bool actualServices = true;
    // The next switch to the claim view keeps what the tabs show.
    bool blnSkipClaimReload = false;
    // The claim that New Claim made, until it is saved or left (0 otherwise), and what its
    // tabs held when it was shown: a claim left as it came is removed, not kept empty.
    qint32 lngNewClaimID = 0;
    std::vector<std::pair<QString, QVariant>> newClaimFields;

    void reset() { *this = CurrentClaim(); }
};

// Sets a flag such as blnLoading for a scope and puts back what it held before, also
// when an error leaves the scope, so a failed fill never leaves the tabs deaf to edits.
class FlagScope
{
public:
    explicit FlagScope(bool& flag, bool value = true) : flag_(flag), saved_(flag) { flag_ = value; }
    ~FlagScope() { flag_ = saved_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool saved_;
};

// The one-letter claim statuses of Claims.Status.
namespace claimstatus {
inline constexpr char kNew = 'N';
inline constexpr char kEditing = 'E';
inline constexpr char kOpen = 'O';
inline constexpr char kSaved = 'S';
inline constexpr char kNotPrinted = 'K';
inline constexpr char kPrinted = 'M';
inline constexpr char kWaitingAck = 'W';
inline constexpr char kProcessingAtCH = 'V';
inline constexpr char kErrors = 'X';
inline constexpr char kProcessedByCH = 'P';
inline constexpr char kDuplicate = 'D';

// A claim in M, P, D, V or W is read-only on the claim tabs. Compared without regard to
// case, as the database compares the letter.
bool isReadOnly(const QString& status);
} // namespace claimstatus

} // namespace app
