#include "app/shell/main/frmDockEligibility.h"

#include "app/IMainWindow.h"

frmDockEligibility::frmDockEligibility(QWidget* parent)
    : DockNavPane(
          QStringLiteral("frmDockEligibility"), QStringLiteral("Eligibility"),
          {{QStringLiteral("Request"), app::kViewEligibility, QStyle::SP_FileDialogInfoView}},
          parent)
{
}
