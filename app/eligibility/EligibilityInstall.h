#pragma once

namespace app {
class AppContext;
} // namespace app

namespace eligibility {

// Offers the eligibility view (context.eligibility).
void install(app::AppContext& context);

} // namespace eligibility
