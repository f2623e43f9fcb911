#pragma once

#include <functional>

class frmTabClaimDetail;
namespace grid {
class DataGrid;
}

// How the claim load and save and the other claim tabs reach the service lines. Header-only.
// Everything runs on the user-interface thread.
namespace claimlines {

// Filled by install(); empty until then. The slots reach the claim detail tab that the
// part's factory made last, and give nullptr while none exists.
struct LinesServices
{
    // The claim detail tab: the claim load and save show and collect the claim's lines
    // on it.
    std::function<frmTabClaimDetail*()> tab;
    // Its service-line grid "jsDetail": the other tabs fill its value lists and clear its
    // service dates.
    std::function<grid::DataGrid*()> grid;
};

inline LinesServices& linesServices()
{
    static LinesServices services;
    return services;
}

// The claim detail tab, nullptr while none exists.
inline frmTabClaimDetail* claimDetailTab()
{
    const auto& tab = linesServices().tab;
    return tab ? tab() : nullptr;
}

} // namespace claimlines
