#include "app/claims/CurrentClaim.h"

namespace app {

namespace claimstatus {

bool isReadOnly(const QString& status)
{
    const QString s = status.trimmed().toUpper();
    if (s.size() != 1)
        return false;
    switch (s.at(0).toLatin1()) {
    case kPrinted:
    case kProcessedByCH:
    case kDuplicate:
    case kProcessingAtCH:
    case kWaitingAck:
        return true;
    default:
        return false;
    }
}

} // namespace claimstatus

} // namespace app
