#pragma once

#include "app/masterdata/providers/ProviderEditor.h"
#include "platform/grid/GridTypes.h"

class QGroupBox;
namespace grid {
class DataGrid;
}
namespace members {
class PayerRows;
class PayerTypeAhead;
} // namespace members

// "Provider Management": one billing or rendering provider with its payer plans. Plan
// edits stay in the grid until the provider is saved.
class frmAdminProviders : public providers::ProviderEditor
{
    Q_OBJECT
public:
    explicit frmAdminProviders(app::AppContext& context, QWidget* parent = nullptr);
    ~frmAdminProviders() override;

    bool ValidateProvider();
    bool SaveProvider();
    void FilterPayerDropDown(const QString& text);
    bool rowInvalid() const;
    members::PayerTypeAhead* typeAhead() const;

    // The qualifiers of a plan's identifier: value, text.
    static grid::ValueList qualifierList();

    QCheckBox* chkBilling;
    QCheckBox* chkRendering;
    QGroupBox* fraPayerInfo;
    grid::DataGrid* jsProvidersXPlan;
    QPushButton* btnRequestPayer;

private:
    void buildControls();
    void resetControls() override;
    void prepareLoad(db::Connection& c) override;
    void finishLoad(db::Connection& c) override;
    void showRole(const providers::ProviderRecord& p) override;
    void unload() override;
    void closed() override { unload(); }
    void ValidatePayerPlanRow(grid::RowUpdate& u);
    void beforeDelete(const QList<int>& rows, bool& cancel);
    void okClicked() override;
    void requestPayer();

    providers::ProviderRecord collect() const;

    members::PayerRows* plans_;
};
