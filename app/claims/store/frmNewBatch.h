#pragma once

#include <QDialog>

namespace app {
class AppContext;
}
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Create a new batch number": the user types a batch number or has one generated; Save
// creates the batch with its first claim.
class frmNewBatch : public QDialog
{
    Q_OBJECT
public:
    explicit frmNewBatch(const app::AppContext& context, QWidget* parent = nullptr);

    QLabel* lblNewBatch;
    QLabel* lblBatchNo;
    QLineEdit* txtBatchNumber;
    QPushButton* btnGenerate;
    QCheckBox* chkAutoGenBatchNo;
    QPushButton* btnSave;
    QPushButton* btnCancel;

    // The check of btnSave: the box's text trimmed and rewritten as the whole number it
    // stands for; false with `extra` set for a number that a batch already carries.
    bool IsValidBatchNumber(QString& extra);

    void btnGenerate_Click();
    void btnSave_Click();

private:
    void chkAutoGenBatchNo_Click(bool ticked);
    const app::AppContext& context_;
    bool filling_ = false;
};
