#pragma once

#include "app/masterdata/rates/RateStore.h"

#include <QDialog>

class QPushButton;
namespace app {
class AppContext;
}
namespace grid {
class DataGrid;
struct RowUpdate;
} // namespace grid

// "Procedure Rates Management": the fee schedule in one editable grid, ordered by payer.
// A rate is checked and written as the user leaves its row; a row that fails or that the
// database refuses stays pending. F5 opens the code pickers; the rate file import and the
// rebuild from usage start here.
class frmAdminRates : public QDialog
{
    Q_OBJECT
public:
    explicit frmAdminRates(app::AppContext& context, QWidget* parent = nullptr);
    ~frmAdminRates() override;

    void showModal();
    void RefreshGrid();
    void FillPayerColumn();
    void FillPlanDropDown(qint32 payer); // the Plan column offers these plans
    void LookUpRateCode(const QString& type);
    void BuildRatesFromUsage();

    QPushButton* btnLoadFromFile;
    QPushButton* btnLoadFromUsage;
    QPushButton* btnClose;
    grid::DataGrid* jsRates;

    bool blnRowRefused = false;

private:
    app::AppContext& context_;

    void ValidateRateRow(grid::RowUpdate& u);
    void deleteRates(const QList<int>& rows, bool& cancel);
    rates::RateRow rowRate(int row) const;
    void putRow(int row, const rates::RateRow& rate);
    void narrowPlans();
    void loadFromFile();
    void closeClicked();
};
