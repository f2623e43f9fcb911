#pragma once

// The main program's windows that other windows reach by name, as one set of pointers.
// Each window registers itself when it is created and clears its entry when it is
// destroyed; a null entry means that window does not exist now.
class frmMain;
class frmTabClaimInfo;
class frmTabOtherInfo;
class frmTabOtherPlans;

namespace app {

struct Forms
{
    frmMain* main = nullptr;
    frmTabClaimInfo* claimInfo = nullptr;
    frmTabOtherInfo* otherInfo = nullptr;
    frmTabOtherPlans* otherPlans = nullptr;
};

Forms& forms();

} // namespace app
