#include "app/eligibility/EligibilityInstall.h"

#include "app/MainViews.h"
#include "app/eligibility/EligibilityPanel.h"

namespace eligibility {

void registerEligibilityViews(app::MainViews& views)
{
    views.eligibilityPanel = [](QWidget* parent) -> QWidget* {
        return new EligibilityPanel(parent);
    };
    views.prepareEligibilityPanel = [] {
        if (EligibilityPanel* panel = EligibilityPanel::instance())
            panel->PrepareEligibilityPanel();
    };
    views.eligibilityAdvancedOptionsOpen = [] {
        EligibilityPanel* panel = EligibilityPanel::instance();
        return panel && panel->advancedOptionsOpen();
    };
    views.toggleEligibilityAdvancedOptions = [] {
        if (EligibilityPanel* panel = EligibilityPanel::instance())
            panel->ToggleAdvancedOptions();
    };
}

} // namespace eligibility

// The program never names this library's code, so the linker is told to keep this
// object (see CMakeLists.txt); its initializer hands the panel to the main window.
extern "C" {
int molvara_eligibility_registered = [] {
    eligibility::registerEligibilityViews(app::mainViews());
    return 1;
}();
}
