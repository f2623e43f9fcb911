#include "app/shell/main/frmOptTabIntchgNumbers.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

frmOptTabIntchgNumbers::frmOptTabIntchgNumbers(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmOptTabIntchgNumbers"));
    setWindowTitle(QStringLiteral("Control Numbers Management"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    fraGroup = new QGroupBox(QStringLiteral("Interchange Control Numbers (Next Numbers):"), this);
    fraGroup->setObjectName(QStringLiteral("fraGroup"));
    outer->addWidget(fraGroup);
    auto* form = new QFormLayout(fraGroup);
    txtInterchangeNumber = new QLineEdit(fraGroup);
    txtInterchangeNumber->setObjectName(QStringLiteral("txtInterchangeNumber"));
    txtInterchangeNumber->setMaxLength(9);
    txtBatchNumber = new QLineEdit(fraGroup);
    txtBatchNumber->setObjectName(QStringLiteral("txtBatchNumber"));
    txtClaimNumber = new QLineEdit(fraGroup);
    txtClaimNumber->setObjectName(QStringLiteral("txtClaimNumber"));
    txtClaimNumber->setMaxLength(10);
    form->addRow(QStringLiteral("Interchange Number:"), txtInterchangeNumber);
    form->addRow(QStringLiteral("Batch Number:"), txtBatchNumber);
    form->addRow(QStringLiteral("Claim Number:"), txtClaimNumber);
    chkAutoGenBatchNo = new QCheckBox(
        QStringLiteral("Always generate the batch number (do not show the new-batch screen)"),
        this);
    chkAutoGenBatchNo->setObjectName(QStringLiteral("chkAutoGenBatchNo"));
    outer->addWidget(chkAutoGenBatchNo);
    outer->addStretch(1);
}
