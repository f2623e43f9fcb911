#pragma once

#include <QWidget>

// Never shown: it only carries the brand icon that the viewer's windows take.
class frmPB1Icon : public QWidget
{
public:
    explicit frmPB1Icon(QWidget* parent = nullptr);
};
