#include "app/claims/store/frmNewBatch.h"

#include "app/AppContext.h"
#include "app/claims/store/mBatches.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mFormsDentSettings.h"
#include "app/shell/mGlobals.h"
#include "platform/com/HandlerGuard.h"
#include "platform/db/Connection.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmNewBatch::frmNewBatch(const app::AppContext& context, QWidget* parent)
    : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("frmNewBatch"));
    setWindowTitle(QStringLiteral("Create a new batch number"));
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setStyleSheet(QStringLiteral("frmNewBatch { background-color: #ECECEC; } "
                                 "QPushButton { background-color: #C7D1DE; }"));

    lblNewBatch = new QLabel(
        QStringLiteral("Please type the batch number or click the \"Generate\" button."), this);
    lblNewBatch->setObjectName(QStringLiteral("lblNewBatch"));
    lblBatchNo = new QLabel(QStringLiteral("Batch Number:"), this);
    lblBatchNo->setObjectName(QStringLiteral("lblBatchNo"));
    txtBatchNumber = new QLineEdit(this);
    txtBatchNumber->setObjectName(QStringLiteral("txtBatchNumber"));
    btnGenerate = new QPushButton(QStringLiteral("Generate"), this);
    btnGenerate->setObjectName(QStringLiteral("btnGenerate"));
    // The caption's blanks wrapped it on the old form; here the line breaks do.
    chkAutoGenBatchNo =
        new QCheckBox(QStringLiteral("Never show this screen again. Always use Automatic\n"
                                     "Generate option. This setting can be changed later from\n"
                                     "the Tools -> Options Menu."),
                      this);
    chkAutoGenBatchNo->setObjectName(QStringLiteral("chkAutoGenBatchNo"));
    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(lblBatchNo);
    numberRow->addWidget(txtBatchNumber, 1);
    numberRow->addWidget(btnGenerate);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblNewBatch);
    layout->addLayout(numberRow);
    layout->addWidget(chkAutoGenBatchNo);
    layout->addLayout(buttons);
    // A fixed border: the dialog keeps the size of its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(txtBatchNumber, btnGenerate);
    setTabOrder(btnGenerate, chkAutoGenBatchNo);
    setTabOrder(chkAutoGenBatchNo, btnSave);
    setTabOrder(btnSave, btnCancel);

    {
        filling_ = true;
        try {
            chkAutoGenBatchNo->setChecked(mFormsDentSettings::GetAutoGenBatchNo());
        } catch (...) {
        }
        filling_ = false;
    }

    connect(chkAutoGenBatchNo, &QCheckBox::toggled, this,
            [this](bool ticked) { guardHandler(this, [&] { chkAutoGenBatchNo_Click(ticked); }); });
    connect(btnGenerate, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { btnGenerate_Click(); }); });
    connect(btnSave, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { btnSave_Click(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmNewBatch::chkAutoGenBatchNo_Click(bool ticked)
{
    if (filling_)
        return;
    mFormsDentSettings::SetAutoGenBatchNo(ticked);
}

void frmNewBatch::btnGenerate_Click()
{
    txtBatchNumber->setText(mBatches::GenerateBatchNumber(context_));
}

bool frmNewBatch::IsValidBatchNumber(QString& extra)
{
    extra.clear();
    txtBatchNumber->setText(txtBatchNumber->text().trimmed());
    const auto number = mBatches::NormalizeBatchNumber(txtBatchNumber->text());
    if (!number)
        return false;
    txtBatchNumber->setText(*number);
    if (context_.connection && mBatches::BatchNumberExists(*context_.connection, *number)) {
        extra = QStringLiteral(": Batch number already exists");
        return false;
    }
    return true;
}

void frmNewBatch::btnSave_Click()
{
    if (txtBatchNumber->text().isEmpty())
        btnGenerate_Click();
    QString extra;
    if (!IsValidBatchNumber(extra)) {
        msgbox::MsgBox(QStringLiteral("Invalid Bacth Number") + extra + QStringLiteral("."),
                       msgbox::vbExclamation, windowTitle(), this);
        txtBatchNumber->setFocus();
        txtBatchNumber->selectAll();
        return;
    }
    const QString number = txtBatchNumber->text();
    // Created while the dialog is still open: a batch that could not be made leaves the
    // dialog with the number and the error box. Once the batch exists the dialog is done,
    // whatever its first claim's fate.
    try {
        mBatches::CreateBatch(context_, number, true);
    } catch (...) {
        if (context_.connection && mBatches::BatchNumberExists(*context_.connection, number))
            accept();
        throw;
    }
    accept();
}
