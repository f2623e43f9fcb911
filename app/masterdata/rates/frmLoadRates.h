#pragma once

#include "app/masterdata/fixedwidth/BulkFileWindow.h"
#include "app/masterdata/fixedwidth/FixedWidthImport.h"

class QCheckBox;
class ucSearchCombo;

// "Load Procedure Rates From File": a rate file loaded into the fee schedule for the
// chosen payer and plan, with its progress, its summary and its error file. During a
// load Close becomes Cancel, which takes the whole load back.
class frmLoadRates : public fixedwidth::BulkFileWindow, private fixedwidth::ImportProgress
{
    Q_OBJECT
public:
    explicit frmLoadRates(app::AppContext& context, QWidget* parent = nullptr);
    ~frmLoadRates() override;

    void FillPayerCombo();
    void FillPlanCombo(qint32 payer); // 0 as the window loads

    // Run after each finished load (the rates window refreshes its grid).
    std::function<void()> onLoaded;

    ucSearchCombo* cmbPayers;
    ucSearchCombo* cmbPlans;
    QToolButton* imgFileLookUp;
    QCheckBox* chkDeleteBeforeLoad;
    QPushButton* btnLoad;
    QPushButton* btnViewErrors;

    // The last load's state.
    QString strFileName;
    QString strPayerID;
    QString strPlanID;
    fixedwidth::ImportCounts counts;

    bool isLoading() const { return running(); }

private:
    void prepare() override;
    void load();
    bool step(qint32 record, qint32 total) override;
};
