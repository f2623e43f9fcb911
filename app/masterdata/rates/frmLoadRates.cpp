#include "app/masterdata/rates/frmLoadRates.h"

#include "app/masterdata/fixedwidth/FileWindowParts.h"
#include "app/masterdata/members/MembersEnv.h"
#include "app/masterdata/rates/RateFile.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "app/shell/mGlobals.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "ui/zentiq/ucSearchCombo.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Load Procedure Rates From File");

QLabel* label(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

} // namespace

frmLoadRates::frmLoadRates(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLoadRates"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    openDocument = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    pickFile = [this] {
        return fixedwidth::pickFile(this, QStringLiteral("Procedure Rates File"), false);
    };

    auto* main = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    cmbPayers = new ucSearchCombo(this);
    cmbPayers->setObjectName(QStringLiteral("cmbPayers"));
    cmbPlans = new ucSearchCombo(this);
    cmbPlans->setObjectName(QStringLiteral("cmbPlans"));
    txtFileName = new QLineEdit(this);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    txtFileName->setMinimumWidth(320);
    imgFileLookUp = new QToolButton(this);
    imgFileLookUp->setObjectName(QStringLiteral("imgFileLookUp"));
    imgFileLookUp->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    imgFileLookUp->setAutoRaise(true);
    imgFileLookUp->setToolTip(QStringLiteral("Procedure Rates File"));
    chkDeleteBeforeLoad = new QCheckBox(
        QStringLiteral("Delete all current rates for this Payer/Plan before load"), this);
    chkDeleteBeforeLoad->setObjectName(QStringLiteral("chkDeleteBeforeLoad"));
    lblProcessing = label(this, QStringLiteral("Not started"));
    lblProcessing->setObjectName(QStringLiteral("lblProcessing"));
    pbBulkLoad = new QProgressBar(this);
    pbBulkLoad->setObjectName(QStringLiteral("pbBulkLoad"));
    pbBulkLoad->setRange(0, 100);
    pbBulkLoad->setValue(0);

    form->addWidget(label(this, QStringLiteral("Payer:")), 0, 0);
    form->addWidget(cmbPayers, 0, 1, 1, 2);
    form->addWidget(label(this, QStringLiteral("Plan:")), 1, 0);
    form->addWidget(cmbPlans, 1, 1, 1, 2);
    form->addWidget(label(this, QStringLiteral("File name:")), 2, 0);
    form->addWidget(txtFileName, 2, 1);
    form->addWidget(imgFileLookUp, 2, 2);
    form->addWidget(chkDeleteBeforeLoad, 3, 1, 1, 2);
    form->addWidget(label(this, QStringLiteral("Progress:")), 4, 0);
    form->addWidget(lblProcessing, 4, 1, 1, 2);
    form->addWidget(pbBulkLoad, 5, 0, 1, 3);
    main->addLayout(form);

    btnLoad = new QPushButton(QStringLiteral("&Load"), this);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnViewErrors = new QPushButton(QStringLiteral("&View Errors"), this);
    btnViewErrors->setObjectName(QStringLiteral("btnViewErrors"));
    btnViewErrors->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLoad);
    buttons->addWidget(btnViewErrors);
    buttons->addWidget(btnClose);
    main->addLayout(buttons);

    connect(cmbPayers, &ucSearchCombo::Change, this,
            [this] { guardHandler(this, [&] { FillPlanCombo(cmbPayers->DataValue().toInt()); }); });
    connect(imgFileLookUp, &QToolButton::clicked, this,
            [this] { guardHandler(this, [&] { fileLookUp(); }); });
    connect(btnLoad, &QPushButton::clicked, this, [this] { guardHandler(this, [&] { load(); }); });
    connect(btnViewErrors, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { viewErrors(); }); });
    connect(btnClose, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { closeClicked(); }); });
}

frmLoadRates::~frmLoadRates() = default;

void frmLoadRates::showModal()
{
    guardHandler(this, [&] {
        FillPayerCombo();
        FillPlanCombo(0);
    });
    members::runModal(*this);
}

void frmLoadRates::FillPayerCombo()
{
    cmbPayers->setDataValue(QStringLiteral("0"));
    cmbPayers->setDefaultText(QStringLiteral("<SELECT PAYER>"));
    cmbPayers->setComboNameField(QStringLiteral("AccountName"));
    cmbPayers->setComboSQL(QStringLiteral("SELECT EntityID, AccountName FROM Entities WHERE "
                                          "IdentifierCode IN ('I', 'M') AND Active <> 0"));
    cmbPayers->setConnectionString(members::sharedConnection().connectionString());
    cmbPayers->setDropHeight(QStringLiteral("1500"));
    cmbPayers->FillData();
}

void frmLoadRates::FillPlanCombo(qint32 payer)
{
    cmbPlans->setDataValue(QStringLiteral("0"));
    cmbPlans->setDefaultText(QStringLiteral("<ALL PLANS FOR THIS PAYER>"));
    cmbPlans->setComboNameField(QStringLiteral("PlanID"));
    // The payer is a number of our own list, never typed text.
    cmbPlans->setComboSQL(
        QStringLiteral("SELECT PayerInfoID AS PlanID, PlanID FROM PayerInfo WHERE PayerID = ") +
        QString::number(payer));
    cmbPlans->setConnectionString(members::sharedConnection().connectionString());
    cmbPlans->setDropHeight(QStringLiteral("1000"));
    cmbPlans->FillData();
}

void frmLoadRates::fileLookUp()
{
    const QString file = pickFile ? pickFile() : QString();
    if (!file.isEmpty())
        txtFileName->setText(file);
}

void frmLoadRates::load()
{
    if (loading_)
        return;
    counts = {};
    strPayerID = cmbPayers->DataValue();
    strPlanID = cmbPlans->DataValue();
    if (strPayerID.toInt() == 0) {
        msgbox::MsgBox(QStringLiteral("Please, select a payer."), msgbox::vbExclamation, kAppTitle,
                       this);
        return;
    }
    txtFileName->setText(txtFileName->text().trimmed());
    if (txtFileName->text().isEmpty()) {
        btnViewErrors->setEnabled(false);
        return;
    }
    strFileName = txtFileName->text();
    strErrorFile = fixedwidth::ErrorFile(strFileName).path();

    rates::RateImport choice;
    choice.payerId = strPayerID.toInt();
    choice.planId = strPlanID.toInt();
    choice.deleteBeforeLoad = chkDeleteBeforeLoad->isChecked();

    loading_ = true;
    cancelRequested_ = false;
    painter_.restart();
    btnLoad->setEnabled(false);
    btnClose->setText(QStringLiteral("&Cancel"));
    const auto done = [this] {
        loading_ = false;
        btnLoad->setEnabled(true);
        btnClose->setText(QStringLiteral("&Close"));
    };
    rates::RateImportResult result;
    try {
        result = rates::ReadRatesFile(members::sharedConnection(), strFileName, choice, this);
    } catch (const MvError& e) {
        done();
        mCommon::ShowErrorMessage(0, kCaption, e.description(), QString(), msgbox::vbCritical,
                                  this);
        return;
    }
    done();
    counts = result.counts;
    if (onLoaded)
        onLoaded();
    if (result.cancelled) {
        lblProcessing->setText(QStringLiteral("Cancelled"));
        btnViewErrors->setEnabled(false);
        msgbox::MsgBox(QStringLiteral("The load was cancelled. No rate was changed."),
                       msgbox::vbInformation, QStringLiteral("Load Result"), this);
        return;
    }
    msgbox::MsgBox(result.summary, msgbox::vbInformation, QStringLiteral("Load Result"), this);
    btnViewErrors->setEnabled(counts.discarded > 0);
}

bool frmLoadRates::step(qint32 record, qint32 total)
{
    painter_.step(record, total, lblProcessing, pbBulkLoad);
    return !cancelRequested_;
}

void frmLoadRates::viewErrors()
{
    if (!openDocument || !openDocument(QUrl::fromLocalFile(strErrorFile)))
        members::warn(QStringLiteral("The error file could not be opened: ") + strErrorFile, this);
}

void frmLoadRates::closeClicked()
{
    if (loading_) {
        cancelRequested_ = true;
        return;
    }
    accept();
}

void frmLoadRates::closeEvent(QCloseEvent* event)
{
    if (loading_) {
        cancelRequested_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmLoadRates::reject()
{
    if (loading_) {
        cancelRequested_ = true;
        return;
    }
    QDialog::reject();
}
