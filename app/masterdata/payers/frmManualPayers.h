#pragma once

#include <QDialog>
#include <QVariantList>

class QFrame;
namespace app {
class AppContext;
}
class QLabel;
class QPushButton;
namespace grid {
class DataGrid;
struct RowUpdate;
} // namespace grid
namespace payers {
struct PaperPayer;
}

// "Paper Claims Payers Management": the payers that take claims on paper only, edited in
// place. Each row is checked and written as the user leaves it; a payer still named by a
// provider plan or a member number cannot be deleted.
class frmManualPayers : public QDialog
{
    Q_OBJECT
public:
    // Grid columns: the seen ones in the order shown, then the ones the check fills.
    enum Column {
        kEntityID,
        kIdentifier,
        kName,
        kAddress1,
        kAddress2,
        kCity,
        kState,
        kZip,
        kActive,
        kEntityTypeID,
        kIdentifierCode,
        kIdentifierType,
        kApplicationID,
        kETIN,
        kStrName,
        kLastName,
        kCreationDate,
        kLastUpdate,
        kColumnCount
    };

    explicit frmManualPayers(app::AppContext& context, QWidget* parent = nullptr);
    ~frmManualPayers() override;

    void showModal();
    void LoadPaperPayers(); // has the grid read its query again

    QLabel* lblInfo1;
    QLabel* lblInfo2;
    QLabel* lblInfo3;
    QFrame* fraPayers;
    grid::DataGrid* jsPayers;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    bool blnRowRefused = false; // the last row check refused its row

private:
    app::AppContext& context_;

    void ValidatePaperPayerRow(grid::RowUpdate& u);
    void CheckPaperPayerInUse(const QList<int>& rows, bool& cancel);
    void reloadAt(int row, int column);
    static QVariantList toRow(const payers::PaperPayer& payer);
    payers::PaperPayer rowPayer(int row) const;
    void putRow(int row, const payers::PaperPayer& payer);
    void okClicked();
    void cancelClicked();
};
