#include "app/masterdata/memberfile/frmLoadMembersBulk.h"

#include "app/AppContext.h"
#include "app/masterdata/members/ContextServices.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mFormsDentSettings.h"
#include "app/shell/mGlobals.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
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

const QString kCaption = QStringLiteral("Load bulk members file");

} // namespace

frmLoadMembersBulk::frmLoadMembersBulk(app::AppContext& context, QWidget* parent)
    : BulkFileWindow(context, QStringLiteral("frmLoadMembersBulk"), kCaption, Qt::Tool,
                     QStringLiteral("Bulk Members File"), false, WhileRunning::Wait, parent)
{
    auto* main = new QVBoxLayout(this);
    fraLoadMembersBulk = new QGroupBox(this);
    fraLoadMembersBulk->setObjectName(QStringLiteral("fraLoadMembersBulk"));
    auto* form = new QGridLayout(fraLoadMembersBulk);
    auto* label1 = new QLabel(QStringLiteral("File name:"), fraLoadMembersBulk);
    label1->setObjectName(QStringLiteral("Label1"));
    imgLookUpMemberState =
        createFileBox(fraLoadMembersBulk, QStringLiteral("imgLookUpMemberState"), 340);
    auto* lblProgress = new QLabel(QStringLiteral("Progress:"), fraLoadMembersBulk);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    createProgress(fraLoadMembersBulk);
    lblRetrying = new QLabel(QStringLiteral("retrying"), fraLoadMembersBulk);
    lblRetrying->setObjectName(QStringLiteral("lblRetrying"));
    lblRetrying->setVisible(false);
    form->addWidget(label1, 0, 0);
    form->addWidget(txtFileName, 0, 1, 1, 2);
    form->addWidget(imgLookUpMemberState, 0, 3);
    form->addWidget(lblProgress, 1, 0);
    form->addWidget(lblProcessing, 1, 1);
    form->addWidget(lblRetrying, 1, 2, 1, 2, Qt::AlignRight);
    form->addWidget(pbBulkLoad, 2, 0, 1, 4);
    main->addWidget(fraLoadMembersBulk);

    btnLoad = createButton(QStringLiteral("&Load"), QStringLiteral("btnLoad"));
    btnLoad->setDefault(true);
    btnViewErrors = createButton(QStringLiteral("&View Errors"), QStringLiteral("btnViewErrors"));
    btnViewErrors->setEnabled(false);
    createClose();
    btnClose->setAutoDefault(false);
    btnViewErrors->setAutoDefault(false);
    main->addLayout(buttonRow({btnLoad, btnViewErrors}));
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnLoad, &QPushButton::clicked, this, [this] { guardHandler(this, [&] { load(); }); });
    connect(btnViewErrors, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { viewErrors(); }); });
}

frmLoadMembersBulk::~frmLoadMembersBulk() = default;

void frmLoadMembersBulk::prepare()
{
    // The settings are read again in case they changed since the program started; what
    // the program holds stays when a value cannot be read.
    bool opened = false;
    try {
        mFormsDentSettings::OpenSettings();
        opened = true;
        const QString connection = mFormsDentSettings::GetConnectionString();
        const QString identifier = mFormsDentSettings::GetCHIdentifier();
        context_.settings.connectionString = connection;
        context_.settings.chIdentifier = identifier;
    } catch (const MvError&) {
    }
    if (opened)
        mFormsDentSettings::CloseSettings();
    if (!context_.connection)
        context_.connection = std::make_unique<db::Connection>(context_.settings.connectionString);
}

void frmLoadMembersBulk::load()
{
    if (running())
        return;
    counts = {};
    txtFileName->setText(txtFileName->text().trimmed());
    const QString path = txtFileName->text();
    if (path.isEmpty()) {
        btnViewErrors->setEnabled(false);
        return;
    }

    memberfile::MemberImport import(members::openConnection(context_));
    beginRun();
    retrying_ = false;
    btnLoad->setEnabled(false);
    btnViewErrors->setEnabled(false);
    imgLookUpMemberState->setEnabled(false);
    txtFileName->setReadOnly(true);
    btnClose->setText(QStringLiteral("&Cancel"));
    const auto done = [this] {
        endRun();
        btnLoad->setEnabled(true);
        imgLookUpMemberState->setEnabled(true);
        txtFileName->setReadOnly(false);
        btnClose->setText(QStringLiteral("&Close"));
    };
    memberfile::LoadResult result;
    try {
        result = import.ReadBulkMembersFile(path, this);
    } catch (const MvError& e) {
        done();
        if (QFileInfo::exists(path))
            strErrorFile = import.errorFilePath();
        btnViewErrors->setEnabled(import.counts().discarded > 0 && QFileInfo::exists(strErrorFile));
        showRunError(e);
        return;
    }
    done();
    strErrorFile = import.errorFilePath();
    counts = result.counts;
    btnViewErrors->setEnabled(counts.discarded > 0);
    if (result.cancelled) {
        lblProcessing->setText(QStringLiteral("Cancelled"));
        members::messageBox(context_,
                            QStringLiteral("The load was cancelled. The records read before it "
                                           "are stored.\r\n\r\n") +
                                result.summary,
                            msgbox::vbInformation, QStringLiteral("Load Result"), this);
        return;
    }
    members::messageBox(context_, result.summary, msgbox::vbInformation,
                        QStringLiteral("Load Result"), this);
}

bool frmLoadMembersBulk::step(qint32 record, qint32 total)
{
    if (retrying_)
        return paintStep(record, total, lblRetrying, QStringLiteral("Retrying: "));
    return paintStep(record, total, lblProcessing);
}

void frmLoadMembersBulk::retryStarted()
{
    retrying_ = true;
    lblRetrying->setVisible(true);
}
