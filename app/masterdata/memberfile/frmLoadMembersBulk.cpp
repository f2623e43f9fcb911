#include "app/masterdata/memberfile/frmLoadMembersBulk.h"

#include "app/masterdata/fixedwidth/FileWindowParts.h"
#include "app/masterdata/members/MembersEnv.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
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

frmLoadMembersBulk::frmLoadMembersBulk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLoadMembersBulk"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    openDocument = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    pickFile = [this] {
        return fixedwidth::pickFile(this, QStringLiteral("Bulk Members File"), false);
    };

    auto* main = new QVBoxLayout(this);
    fraLoadMembersBulk = new QGroupBox(this);
    fraLoadMembersBulk->setObjectName(QStringLiteral("fraLoadMembersBulk"));
    auto* form = new QGridLayout(fraLoadMembersBulk);
    auto* label1 = new QLabel(QStringLiteral("File name:"), fraLoadMembersBulk);
    label1->setObjectName(QStringLiteral("Label1"));
    txtFileName = new QLineEdit(fraLoadMembersBulk);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    txtFileName->setMinimumWidth(340);
    imgLookUpMemberState = new QToolButton(fraLoadMembersBulk);
    imgLookUpMemberState->setObjectName(QStringLiteral("imgLookUpMemberState"));
    imgLookUpMemberState->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    imgLookUpMemberState->setAutoRaise(true);
    imgLookUpMemberState->setToolTip(QStringLiteral("Bulk Members File"));
    auto* lblProgress = new QLabel(QStringLiteral("Progress:"), fraLoadMembersBulk);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProcessing = new QLabel(QStringLiteral("Not started"), fraLoadMembersBulk);
    lblProcessing->setObjectName(QStringLiteral("lblProcessing"));
    lblRetrying = new QLabel(QStringLiteral("retrying"), fraLoadMembersBulk);
    lblRetrying->setObjectName(QStringLiteral("lblRetrying"));
    lblRetrying->setVisible(false);
    pbBulkLoad = new QProgressBar(fraLoadMembersBulk);
    pbBulkLoad->setObjectName(QStringLiteral("pbBulkLoad"));
    pbBulkLoad->setRange(0, 100);
    pbBulkLoad->setValue(0);
    form->addWidget(label1, 0, 0);
    form->addWidget(txtFileName, 0, 1, 1, 2);
    form->addWidget(imgLookUpMemberState, 0, 3);
    form->addWidget(lblProgress, 1, 0);
    form->addWidget(lblProcessing, 1, 1);
    form->addWidget(lblRetrying, 1, 2, 1, 2, Qt::AlignRight);
    form->addWidget(pbBulkLoad, 2, 0, 1, 4);
    main->addWidget(fraLoadMembersBulk);

    btnLoad = new QPushButton(QStringLiteral("&Load"), this);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnLoad->setDefault(true);
    btnViewErrors = new QPushButton(QStringLiteral("&View Errors"), this);
    btnViewErrors->setObjectName(QStringLiteral("btnViewErrors"));
    btnViewErrors->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    btnViewErrors->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLoad);
    buttons->addWidget(btnViewErrors);
    buttons->addWidget(btnClose);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(imgLookUpMemberState, &QToolButton::clicked, this,
            [this] { guardHandler(this, [&] { fileLookUp(); }); });
    connect(btnLoad, &QPushButton::clicked, this, [this] { guardHandler(this, [&] { load(); }); });
    connect(btnViewErrors, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { viewErrors(); }); });
    connect(btnClose, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { closeClicked(); }); });
}

frmLoadMembersBulk::~frmLoadMembersBulk() = default;

void frmLoadMembersBulk::showModal()
{
    guardHandler(this, [&] { prepare(); });
    members::runModal(*this);
}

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
        strConnectionString = connection;
        strCHIdentifier = identifier;
    } catch (const MvError&) {
    }
    if (opened)
        mFormsDentSettings::CloseSettings();
    if (!oConnection)
        oConnection = std::make_unique<db::Connection>(strConnectionString);
}

void frmLoadMembersBulk::fileLookUp()
{
    const QString file = pickFile ? pickFile() : QString();
    if (!file.isEmpty())
        txtFileName->setText(file);
}

void frmLoadMembersBulk::load()
{
    if (loading_)
        return;
    counts = {};
    txtFileName->setText(txtFileName->text().trimmed());
    const QString path = txtFileName->text();
    if (path.isEmpty()) {
        btnViewErrors->setEnabled(false);
        return;
    }

    memberfile::MemberImport import(members::sharedConnection());
    loading_ = true;
    cancelRequested_ = false;
    retrying_ = false;
    painter_.restart();
    btnLoad->setEnabled(false);
    btnViewErrors->setEnabled(false);
    imgLookUpMemberState->setEnabled(false);
    txtFileName->setReadOnly(true);
    btnClose->setText(QStringLiteral("&Cancel"));
    const auto done = [this] {
        loading_ = false;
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
        mCommon::ShowErrorMessage(0, kCaption, e.description(), QString(), msgbox::vbCritical,
                                  this);
        return;
    }
    done();
    strErrorFile = import.errorFilePath();
    counts = result.counts;
    btnViewErrors->setEnabled(counts.discarded > 0);
    if (result.cancelled) {
        lblProcessing->setText(QStringLiteral("Cancelled"));
        msgbox::MsgBox(QStringLiteral("The load was cancelled. The records read before it are "
                                      "stored.\r\n\r\n") +
                           result.summary,
                       msgbox::vbInformation, QStringLiteral("Load Result"), this);
        return;
    }
    msgbox::MsgBox(result.summary, msgbox::vbInformation, QStringLiteral("Load Result"), this);
}

bool frmLoadMembersBulk::step(qint32 record, qint32 total)
{
    if (retrying_)
        painter_.step(record, total, lblRetrying, pbBulkLoad, QStringLiteral("Retrying: "));
    else
        painter_.step(record, total, lblProcessing, pbBulkLoad);
    return !cancelRequested_;
}

void frmLoadMembersBulk::retryStarted()
{
    retrying_ = true;
    lblRetrying->setVisible(true);
}

void frmLoadMembersBulk::viewErrors()
{
    if (!openDocument || !openDocument(QUrl::fromLocalFile(strErrorFile)))
        members::warn(QStringLiteral("The error file could not be opened: ") + strErrorFile, this);
}

void frmLoadMembersBulk::closeClicked()
{
    if (loading_) {
        cancelRequested_ = true;
        return;
    }
    accept();
}

void frmLoadMembersBulk::closeEvent(QCloseEvent* event)
{
    if (loading_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmLoadMembersBulk::reject()
{
    // Esc and the close box do nothing while a load runs; Cancel stops it.
    if (loading_)
        return;
    QDialog::reject();
}
