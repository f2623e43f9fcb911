#pragma once

#include <QWidget>

class QGroupBox;
class QLineEdit;

// Options page "Int. Ctrl. Nums.": the next interchange, batch and claim numbers.
class frmOptTabIntchgNumbers : public QWidget
{
    Q_OBJECT
public:
    explicit frmOptTabIntchgNumbers(QWidget* parent = nullptr);

    QGroupBox* fraGroup = nullptr;
    QLineEdit* txtInterchangeNumber = nullptr;
    QLineEdit* txtBatchNumber = nullptr;
    QLineEdit* txtClaimNumber = nullptr;
};
