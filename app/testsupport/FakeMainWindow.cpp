#include "app/testsupport/FakeMainWindow.h"

#include "app/claims/CurrentClaim.h"

#include <QLineEdit>

namespace testsupport {

void FakeMainWindow::SetItemType(qint32 type)
{
    log << QStringLiteral("view %1").arg(type);
    switches.push_back(type);
    skipReloadAtSwitch.push_back(claim && claim->blnSkipClaimReload);
    CurItemType = type;
    if (onSetItemType)
        onSetItemType(type);
}

void FakeMainWindow::StatesLookUp(QLineEdit* box)
{
    calls.push_back({QStringLiteral("StatesLookUp"), 0, box->objectName()});
}

void FakeMainWindow::PickDate(QLineEdit* box)
{
    calls.push_back({QStringLiteral("PickDate"), 0, box->objectName()});
}

bool FakeMainWindow::SaveClaim()
{
    ++saves;
    log << QStringLiteral("save");
    return onSaveClaim ? onSaveClaim() : saveResult;
}

} // namespace testsupport
