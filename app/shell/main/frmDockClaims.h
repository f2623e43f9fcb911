#pragma once

#include "app/shell/main/DockNavPane.h"

// The claims pane: the tracking view and the claim form.
class frmDockClaims : public DockNavPane
{
    Q_OBJECT
public:
    explicit frmDockClaims(QWidget* parent = nullptr);
};
