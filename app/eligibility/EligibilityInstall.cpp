#include "app/eligibility/EligibilityInstall.h"

#include "app/AppContext.h"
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

void install(app::AppContext& context)
{
    registerEligibilityViews(context.views);
}

} // namespace eligibility
