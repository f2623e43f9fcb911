#include "app/eligibility/EligibilityInstall.h"

#include "app/AppContext.h"
#include "app/eligibility/EligibilityPanel.h"

namespace eligibility {

void install(app::AppContext& context)
{
    app::EligibilityView& views = context.eligibility;
    views.eligibilityPanel = [&context](QWidget* parent) -> QWidget* {
        return new EligibilityPanel(context, parent);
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
