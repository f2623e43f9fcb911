#include "app/masterdata/fixedwidth/BulkFileWindow.h"
#include "app/masterdata/members/EditorParts.h"

#include "app/AppContext.h"
#include "app/masterdata/members/ContextServices.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace fixedwidth {

BulkFileWindow::BulkFileWindow(app::AppContext& context, const QString& objectName,
                               const QString& title, Qt::WindowType frame, const QString& fileTitle,
                               bool save, WhileRunning whileRunning, QWidget* parent)
    : QDialog(parent), context_(context), fileTitle_(fileTitle), whileRunning_(whileRunning)
{
    members::setUpWindow(this, objectName, title, frame);
    openDocument = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    pickFile = [this, save] { return fixedwidth::pickFile(this, fileTitle_, save); };
}

BulkFileWindow::~BulkFileWindow() = default;

void BulkFileWindow::showModal()
{
    guardHandler(this, [&] { prepare(); });
    context_.dialogs.run(*this);
}

QToolButton* BulkFileWindow::createFileBox(QWidget* parent, const QString& buttonName,
                                           int minimumWidth)
{
    txtFileName = new QLineEdit(parent);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    txtFileName->setMinimumWidth(minimumWidth);
    auto* lookUp = new QToolButton(parent);
    lookUp->setObjectName(buttonName);
    lookUp->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    lookUp->setAutoRaise(true);
    lookUp->setToolTip(fileTitle_);
    connect(lookUp, &QToolButton::clicked, this,
            [this] { guardHandler(this, [&] { fileLookUp(); }); });
    return lookUp;
}

void BulkFileWindow::createProgress(QWidget* parent)
{
    lblProcessing = new QLabel(QStringLiteral("Not started"), parent);
    lblProcessing->setObjectName(QStringLiteral("lblProcessing"));
    pbBulkLoad = new QProgressBar(parent);
    pbBulkLoad->setObjectName(QStringLiteral("pbBulkLoad"));
    pbBulkLoad->setRange(0, 100);
    pbBulkLoad->setValue(0);
}

QPushButton* BulkFileWindow::createButton(const QString& caption, const QString& name)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    return b;
}

void BulkFileWindow::createClose()
{
    btnClose = createButton(QStringLiteral("&Close"), QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { closeClicked(); }); });
}

QHBoxLayout* BulkFileWindow::buttonRow(std::initializer_list<QPushButton*> buttons) const
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    row->addWidget(btnClose);
    return row;
}

void BulkFileWindow::fileLookUp()
{
    const QString file = pickFile ? pickFile() : QString();
    if (!file.isEmpty())
        txtFileName->setText(file);
}

void BulkFileWindow::beginRun()
{
    running_ = true;
    cancelRequested_ = false;
    painter_.restart();
}

void BulkFileWindow::endRun()
{
    running_ = false;
}

bool BulkFileWindow::paintStep(qint32 record, qint32 total, QLabel* label, const QString& prefix)
{
    painter_.step(record, total, label, pbBulkLoad, prefix);
    return !cancelRequested_;
}

void BulkFileWindow::viewErrors()
{
    if (!openDocument || !openDocument(QUrl::fromLocalFile(strErrorFile)))
        members::warn(context_,
                      QStringLiteral("The error file could not be opened: ") + strErrorFile, this);
}

void BulkFileWindow::showRunError(const MvError& e)
{
    mCommon::ShowErrorMessage(0, windowTitle(), e.description(), QString(), msgbox::vbCritical,
                              this);
}

void BulkFileWindow::closeClicked()
{
    if (running_) {
        cancelRequested_ = true;
        return;
    }
    accept();
}

void BulkFileWindow::closeEvent(QCloseEvent* event)
{
    if (running_) {
        if (whileRunning_ == WhileRunning::Cancel)
            cancelRequested_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void BulkFileWindow::reject()
{
    if (running_) {
        if (whileRunning_ == WhileRunning::Cancel)
            cancelRequested_ = true;
        return;
    }
    QDialog::reject();
}

} // namespace fixedwidth
