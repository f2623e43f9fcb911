#include "app/masterdata/memberfile/frmExportMembersBulk.h"

#include "app/AppContext.h"
#include "app/masterdata/memberfile/MemberExport.h"
#include "app/masterdata/members/ContextServices.h"
#include "app/masterdata/members/EditorParts.h"
#include "app/shell/MessageBoxService.h"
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

frmExportMembersBulk::frmExportMembersBulk(app::AppContext& context, QWidget* parent)
    : BulkFileWindow(context, QStringLiteral("frmExportMembersBulk"), kCaption, Qt::Tool,
                     QStringLiteral("Bulk Members File"), true, WhileRunning::Wait, parent)
{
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
    imgLookUpFileName = createFileBox(fraLoadMembersBulk, QStringLiteral("imgLookUpFileName"), 340);
    auto* lblProgress = new QLabel(QStringLiteral("Progress:"), fraLoadMembersBulk);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    createProgress(fraLoadMembersBulk);
    form->addWidget(label2, 0, 0);
    form->addWidget(cmbPayer, 0, 1, 1, 2);
    form->addWidget(label1, 1, 0);
    form->addWidget(txtFileName, 1, 1);
    form->addWidget(imgLookUpFileName, 1, 2);
    form->addWidget(lblProgress, 2, 0);
    form->addWidget(lblProcessing, 2, 1, 1, 2);
    form->addWidget(pbBulkLoad, 3, 0, 1, 3);
    main->addWidget(fraLoadMembersBulk);

    btnExport = createButton(QStringLiteral("&Export"), QStringLiteral("btnExport"));
    createClose();
    main->addLayout(buttonRow({btnExport}));
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnExport, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { exportFile(); }); });
}

frmExportMembersBulk::~frmExportMembersBulk() = default;

void frmExportMembersBulk::FillPayerCombo()
{
    members::fillPayerCombo(context_, cmbPayer, QStringLiteral("1500"));
}

void frmExportMembersBulk::exportFile()
{
    if (running())
        return;
    const qint32 payer = cmbPayer->DataValue().toInt();
    txtFileName->setText(txtFileName->text().trimmed());
    const QString path = txtFileName->text();
    if (path.isEmpty())
        return;

    beginRun();
    btnExport->setEnabled(false);
    btnClose->setEnabled(false);
    const auto done = [this] {
        endRun();
        btnExport->setEnabled(true);
        btnClose->setEnabled(true);
    };
    qint32 count = 0;
    try {
        count =
            memberfile::ExportBulkMembersFile(members::openConnection(context_), path, payer, this);
    } catch (const MvError& e) {
        done();
        showRunError(e);
        return;
    }
    done();
    members::messageBox(context_,
                        QStringLiteral("A total of ") + QString::number(count) +
                            QStringLiteral(" members were exported successfully."),
                        msgbox::vbInformation, QStringLiteral("Export Result"), this);
}

bool frmExportMembersBulk::step(qint32 record, qint32 total)
{
    // Writing stops for nothing: the file is whole or not written.
    paintStep(record, total, lblProcessing);
    return true;
}
