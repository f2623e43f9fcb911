#include "app/shell/main/frmDockClaims.h"

#include "app/IMainWindow.h"

frmDockClaims::frmDockClaims(QWidget* parent)
    : DockNavPane(
          QStringLiteral("frmDockClaims"), QStringLiteral("Claims"),
          {{QStringLiteral("Claims Tracking"), app::kViewTracking, QStyle::SP_FileDialogListView},
           {QStringLiteral("Claim Form"), app::kViewClaimForm, QStyle::SP_FileDialogContentsView}},
          parent)
{
}
