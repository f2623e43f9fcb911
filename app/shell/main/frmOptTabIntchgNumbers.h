#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLineEdit;

// Options page "Int. Ctrl. Nums.": the next interchange, batch and claim numbers, and
// whether new batches always take a generated number.
class frmOptTabIntchgNumbers : public QWidget
{
    Q_OBJECT
public:
    explicit frmOptTabIntchgNumbers(QWidget* parent = nullptr);

    QGroupBox* fraGroup = nullptr;
    QLineEdit* txtInterchangeNumber = nullptr;
    QLineEdit* txtBatchNumber = nullptr;
    QLineEdit* txtClaimNumber = nullptr;
    // Where the new-batch screen's "never show again" can be taken back.
    QCheckBox* chkAutoGenBatchNo = nullptr;
};
