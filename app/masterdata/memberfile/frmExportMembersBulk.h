#pragma once

#include "app/masterdata/fixedwidth/BulkFileWindow.h"
#include "app/masterdata/fixedwidth/FixedWidthImport.h"

class QGroupBox;
class ucSearchCombo;

// "Export bulk members file": every member number of the chosen payer, or of all payers,
// written as member records. The buttons and the close box wait while it writes.
class frmExportMembersBulk : public fixedwidth::BulkFileWindow, private fixedwidth::ImportProgress
{
    Q_OBJECT
public:
    explicit frmExportMembersBulk(app::AppContext& context, QWidget* parent = nullptr);
    ~frmExportMembersBulk() override;

    void FillPayerCombo();

    QGroupBox* fraLoadMembersBulk;
    ucSearchCombo* cmbPayer;
    QToolButton* imgLookUpFileName;
    QPushButton* btnExport;

    bool isExporting() const { return running(); }

private:
    void prepare() override { FillPayerCombo(); }
    void exportFile();
    bool step(qint32 record, qint32 total) override;
};
