#include "app/masterdata/memberfile/frmExportMembersBulk.h"

#include "app/masterdata/fixedwidth/FileWindowParts.h"
#include "app/masterdata/memberfile/MemberExport.h"
#include "app/masterdata/members/MembersEnv.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "ui/zentiq/ucSearchCombo.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Export bulk members file");

} // namespace

frmExportMembersBulk::frmExportMembersBulk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExportMembersBulk"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    pickFile = [this] {
        return fixedwidth::pickFile(this, QStringLiteral("Bulk Members File"), true);
    };

    auto* main = new QVBoxLayout(this);
    fraLoadMembersBulk = new QGroupBox(this);
    fraLoadMembersBulk->setObjectName(QStringLiteral("fraLoadMembersBulk"));
    auto* form = new QGridLayout(fraLoadMembersBulk);
    auto* label2 = new QLabel(QStringLiteral("Payer:"), fraLoadMembersBulk);
    label2->setObjectName(QStringLiteral("Label2"));
    cmbPayer = new ucSearchCombo(fraLoadMembersBulk);
    cmbPayer->setObjectName(QStringLiteral("cmbPayer"));
    auto* label1 = new QLabel(QStringLiteral("File name:"), fraLoadMembersBulk);
    label1->setObjectName(QStringLiteral("Label1"));
    txtFileName = new QLineEdit(fraLoadMembersBulk);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    txtFileName->setMinimumWidth(340);
    imgLookUpFileName = new QToolButton(fraLoadMembersBulk);
    imgLookUpFileName->setObjectName(QStringLiteral("imgLookUpFileName"));
    imgLookUpFileName->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    imgLookUpFileName->setAutoRaise(true);
    imgLookUpFileName->setToolTip(QStringLiteral("Bulk Members File"));
    auto* lblProgress = new QLabel(QStringLiteral("Progress:"), fraLoadMembersBulk);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProcessing = new QLabel(QStringLiteral("Not started"), fraLoadMembersBulk);
    lblProcessing->setObjectName(QStringLiteral("lblProcessing"));
    pbBulkLoad = new QProgressBar(fraLoadMembersBulk);
    pbBulkLoad->setObjectName(QStringLiteral("pbBulkLoad"));
    pbBulkLoad->setRange(0, 100);
    pbBulkLoad->setValue(0);
    form->addWidget(label2, 0, 0);
    form->addWidget(cmbPayer, 0, 1, 1, 2);
    form->addWidget(label1, 1, 0);
    form->addWidget(txtFileName, 1, 1);
    form->addWidget(imgLookUpFileName, 1, 2);
    form->addWidget(lblProgress, 2, 0);
    form->addWidget(lblProcessing, 2, 1, 1, 2);
    form->addWidget(pbBulkLoad, 3, 0, 1, 3);
    main->addWidget(fraLoadMembersBulk);

    btnExport = new QPushButton(QStringLiteral("&Export"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnExport);
    buttons->addWidget(btnClose);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(imgLookUpFileName, &QToolButton::clicked, this,
            [this] { guardHandler(this, [&] { fileLookUp(); }); });
    connect(btnExport, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { exportFile(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (!exporting_)
            accept();
    });
}

frmExportMembersBulk::~frmExportMembersBulk() = default;

void frmExportMembersBulk::showModal()
{
    guardHandler(this, [&] { FillPayerCombo(); });
    members::runModal(*this);
}

void frmExportMembersBulk::FillPayerCombo()
{
    cmbPayer->setDataValue(QStringLiteral("0"));
    cmbPayer->setDefaultText(QStringLiteral("<SELECT PAYER>"));
    cmbPayer->setComboNameField(QStringLiteral("AccountName"));
    cmbPayer->setComboSQL(QStringLiteral("SELECT EntityID, AccountName FROM Entities WHERE "
                                         "IdentifierCode IN ('I', 'M') AND Active <> 0"));
    cmbPayer->setConnectionString(members::sharedConnection().connectionString());
    cmbPayer->setDropHeight(QStringLiteral("1500"));
    cmbPayer->FillData();
}

void frmExportMembersBulk::fileLookUp()
{
    const QString file = pickFile ? pickFile() : QString();
    if (!file.isEmpty())
        txtFileName->setText(file);
}

void frmExportMembersBulk::exportFile()
{
    if (exporting_)
        return;
    const qint32 payer = cmbPayer->DataValue().toInt();
    txtFileName->setText(txtFileName->text().trimmed());
    const QString path = txtFileName->text();
    if (path.isEmpty())
        return;

    exporting_ = true;
    painter_.restart();
    btnExport->setEnabled(false);
    btnClose->setEnabled(false);
    const auto done = [this] {
        exporting_ = false;
        btnExport->setEnabled(true);
        btnClose->setEnabled(true);
    };
    qint32 count = 0;
    try {
        count = memberfile::ExportBulkMembersFile(members::sharedConnection(), path, payer, this);
    } catch (const MvError& e) {
        done();
        mCommon::ShowErrorMessage(0, kCaption, e.description(), QString(), msgbox::vbCritical,
                                  this);
        return;
    }
    done();
    msgbox::MsgBox(QStringLiteral("A total of ") + QString::number(count) +
                       QStringLiteral(" members were exported successfully."),
                   msgbox::vbInformation, QStringLiteral("Export Result"), this);
}

bool frmExportMembersBulk::step(qint32 record, qint32 total)
{
    painter_.step(record, total, lblProcessing, pbBulkLoad);
    return true;
}

void frmExportMembersBulk::closeEvent(QCloseEvent* event)
{
    if (exporting_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmExportMembersBulk::reject()
{
    if (exporting_)
        return;
    QDialog::reject();
}
