#include "app/masterdata/rates/frmLoadRates.h"

#include "app/AppContext.h"
#include "app/masterdata/members/ContextServices.h"
#include "app/masterdata/members/EditorParts.h"
#include "app/masterdata/rates/RateFile.h"
#include "app/shell/MessageBoxService.h"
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

frmLoadRates::frmLoadRates(app::AppContext& context, QWidget* parent)
    : BulkFileWindow(context, QStringLiteral("frmLoadRates"), kCaption, Qt::Dialog,
                     QStringLiteral("Procedure Rates File"), false, WhileRunning::Cancel, parent)
{
    auto* main = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    cmbPayers = new ucSearchCombo(this);
    cmbPayers->setObjectName(QStringLiteral("cmbPayers"));
    cmbPlans = new ucSearchCombo(this);
    cmbPlans->setObjectName(QStringLiteral("cmbPlans"));
    imgFileLookUp = createFileBox(this, QStringLiteral("imgFileLookUp"), 320);
    chkDeleteBeforeLoad = new QCheckBox(
        QStringLiteral("Delete all current rates for this Payer/Plan before load"), this);
    chkDeleteBeforeLoad->setObjectName(QStringLiteral("chkDeleteBeforeLoad"));
    createProgress(this);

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

    btnLoad = createButton(QStringLiteral("&Load"), QStringLiteral("btnLoad"));
    btnViewErrors = createButton(QStringLiteral("&View Errors"), QStringLiteral("btnViewErrors"));
    btnViewErrors->setEnabled(false);
    createClose();
    main->addLayout(buttonRow({btnLoad, btnViewErrors}));

    connect(cmbPayers, &ucSearchCombo::Change, this,
            [this] { guardHandler(this, [&] { FillPlanCombo(cmbPayers->DataValue().toInt()); }); });
    connect(btnLoad, &QPushButton::clicked, this, [this] { guardHandler(this, [&] { load(); }); });
    connect(btnViewErrors, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { viewErrors(); }); });
}

frmLoadRates::~frmLoadRates() = default;

void frmLoadRates::prepare()
{
    FillPayerCombo();
    FillPlanCombo(0);
}

void frmLoadRates::FillPayerCombo()
{
    members::fillPayerCombo(context_, cmbPayers, QStringLiteral("1500"));
}

void frmLoadRates::FillPlanCombo(qint32 payer)
{
    // The payer is a number of our own list, never typed text.
    members::fillSearchCombo(
        context_, cmbPlans,
        {QStringLiteral("<ALL PLANS FOR THIS PAYER>"), QStringLiteral("PlanID"),
         QStringLiteral("SELECT PayerInfoID AS PlanID, PlanID FROM PayerInfo WHERE PayerID = ") +
             QString::number(payer),
         QStringLiteral("1000")});
}

void frmLoadRates::load()
{
    if (running())
        return;
    counts = {};
    strPayerID = cmbPayers->DataValue();
    strPlanID = cmbPlans->DataValue();
    if (strPayerID.toInt() == 0) {
        members::messageBox(context_, QStringLiteral("Please, select a payer."),
                            msgbox::vbExclamation, kAppTitle, this);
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

    beginRun();
    btnLoad->setEnabled(false);
    btnClose->setText(QStringLiteral("&Cancel"));
    const auto done = [this] {
        endRun();
        btnLoad->setEnabled(true);
        btnClose->setText(QStringLiteral("&Close"));
    };
    rates::RateImportResult result;
    try {
        result = rates::ReadRatesFile(members::openConnection(context_), strFileName, choice, this);
    } catch (const MvError& e) {
        done();
        showRunError(e);
        return;
    }
    done();
    counts = result.counts;
    if (onLoaded)
        onLoaded();
    if (result.cancelled) {
        lblProcessing->setText(QStringLiteral("Cancelled"));
        btnViewErrors->setEnabled(false);
        members::messageBox(context_,
                            QStringLiteral("The load was cancelled. No rate was changed."),
                            msgbox::vbInformation, QStringLiteral("Load Result"), this);
        return;
    }
    members::messageBox(context_, result.summary, msgbox::vbInformation,
                        QStringLiteral("Load Result"), this);
    btnViewErrors->setEnabled(counts.discarded > 0);
}

bool frmLoadRates::step(qint32 record, qint32 total)
{
    return paintStep(record, total, lblProcessing);
}
