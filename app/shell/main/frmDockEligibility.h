#pragma once

#include "app/shell/main/DockNavPane.h"

// The eligibility pane: the request view.
class frmDockEligibility : public DockNavPane
{
    Q_OBJECT
public:
    explicit frmDockEligibility(QWidget* parent = nullptr);
};
