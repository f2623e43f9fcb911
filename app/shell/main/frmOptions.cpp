#include "app/shell/main/frmOptions.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "app/shell/mFormsDentSettings.h"
#include "app/shell/mGlobals.h"
#include "app/shell/main/frmOptTabIntchgNumbers.h"
#include "app/shell/main/frmOptTabPrint.h"
#include "app/shell/main/frmOptTabSendRecSync.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "ui/controls/ucValuedCombo.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

using namespace mFormsDentSettings;

namespace {

const QString kCaption = QStringLiteral("Application Options");
constexpr int kErrOverflow = 6;

// Opens the settings bracket for a scope, also when an error leaves it.
struct SettingsScope
{
    SettingsScope() { OpenSettings(); }
    ~SettingsScope() { CloseSettings(); }
};

// A number as the options have always accepted one, read the same in every locale.
bool readNumber(const QString& text, double& value)
{
    bool ok = false;
    value = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(value);
}

QString padded(qint64 value, int width)
{
    return QString(QString(width, QLatin1Char('0')) + QString::number(value)).right(width);
}

// The general decimal form of a margin: no trailing digits from binary arithmetic, and a
// full stop whatever the regional settings.
QString marginSetting(double inches)
{
    return QString::number(inches, 'g', 15);
}

void warn(QLineEdit* box, const QString& text, int icon)
{
    msgbox::MsgBox(text, icon, QString(), box->window());
    box->setFocus();
    box->selectAll();
}

} // namespace

frmOptions::frmOptions(app::AppContext& context, QWidget* parent)
    : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    tabDetailOtherInfo = new QTabWidget(this);
    tabDetailOtherInfo->setObjectName(QStringLiteral("tabDetailOtherInfo"));
    layout->addWidget(tabDetailOtherInfo);
    auto* buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);
    connect(btnOk, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { btnOk_Click(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load();
}

void frmOptions::SetUpOptionTabs()
{
    tabDetailOtherInfo->setStyleSheet(QStringLiteral("QTabWidget::pane { background: #ECECEC; }"));
    pageSync = new frmOptTabSendRecSync(tabDetailOtherInfo);
    pagePrint = new frmOptTabPrint(tabDetailOtherInfo);
    pageNumbers = new frmOptTabIntchgNumbers(tabDetailOtherInfo);
    tabDetailOtherInfo->addTab(pageSync, QStringLiteral("Send/Recv/Sync"));
    tabDetailOtherInfo->addTab(pagePrint, QStringLiteral("Print ADA"));
    tabDetailOtherInfo->addTab(pageNumbers, QStringLiteral("Int. Ctrl. Nums."));
    tabDetailOtherInfo->setCurrentIndex(0);
}

void frmOptions::Form_Load()
{
    SetUpOptionTabs();
    try {
        SettingsScope settings;
        const qint32 printType = GetPrintFormType();
        if (printType == 0 || printType == 1)
            pagePrint->optPrintType[printType]->setChecked(true);
        pagePrint->chkPrintAfterSave->setChecked(GetAskPrintAfterSave());
        // Without a print routine there is nothing to offer; the stored choice is kept.
        pagePrint->chkPrintAfterSave->setVisible(bool(context_.batches.printClaim));

        double top = 0, bottom = 0, left = 0, right = 0;
        ReadAdaMargins(top, bottom, left, right);
        if (top + bottom + left + right == 0) {
            top = 0.49;
            bottom = 0.02;
            left = 0.24;
            right = 0.2;
        }
        pagePrint->dblTopMargin = top;
        pagePrint->dblBottomMargin = bottom;
        pagePrint->dblLeftMargin = left;
        pagePrint->dblRightMargin = right;
        pagePrint->txtTopMargin->setText(frmOptTabPrint::marginText(top));
        pagePrint->txtLeftMargin->setText(frmOptTabPrint::marginText(left));

        QLineEdit* batch = pageNumbers->txtBatchNumber;
        QPalette grey = batch->palette();
        grey.setColor(QPalette::Base, QColor(0xEC, 0xEC, 0xEC));
        batch->setPalette(grey);
        batch->setReadOnly(true);
        pageNumbers->txtInterchangeNumber->setText(NextInterchangeNumber(false).trimmed());
        batch->setText(nextFreeBatchNumber(NextBatchNumber(false).trimmed()));
        pageNumbers->txtClaimNumber->setText(NextClaimNumber(false).trimmed());
        pageNumbers->chkAutoGenBatchNo->setChecked(GetAutoGenBatchNo());

        const qint32 schedules[3] = {GetSyncAtStartUp(), GetSyncAfterSendRecv(),
                                     GetSyncAtExiting()};
        for (int i = 0; i < 3; ++i) {
            pageSync->cmbSyncWhen[i]->setValue(schedules[i]);
            const bool on = pageSync->cmbSyncWhen[i]->ValueText().toInt() != 0;
            pageSync->chkSync[i]->setChecked(on);
            pageSync->cmbSyncWhen[i]->setEnabled(on);
        }
        pageSync->chkSendRecv[0]->setChecked(GetSendRecvAtStartUp() == 1);
        pageSync->chkSendRecv[1]->setChecked(GetSendRecvAtExiting() == 1);
    } catch (const MvError& e) {
        mCommon::ShowErrorMessage(0, kCaption, e.description(), QString(), msgbox::vbCritical,
                                  this);
    } catch (const std::exception& e) {
        mCommon::ShowErrorMessage(0, kCaption, QString::fromLocal8Bit(e.what()), QString(),
                                  msgbox::vbCritical, this);
    }
}

QString frmOptions::normalisedInterchangeNumber(const QString& typed)
{
    double value = 0;
    if (!readNumber(typed.trimmed(), value))
        return {};
    const double whole = std::fabs(std::nearbyint(value)); // half to even
    if (whole > std::numeric_limits<qint32>::max())
        throw MvError(kErrOverflow, kCaption, QStringLiteral("Overflow"));
    return padded(static_cast<qint64>(whole), 9);
}

QString frmOptions::normalisedClaimNumber(const QString& typed)
{
    // The counter counts on from it, so only digits make a next claim number.
    const QString text = typed.trimmed();
    if (text.isEmpty() || text.size() > 15)
        return {};
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return {};
    return padded(text.toLongLong(), 10);
}

QString frmOptions::nextFreeBatchNumber(const QString& next) const
{
    // The counter may name a batch that was typed by hand: show the number a new batch
    // will really get, as the batch creation skips those in use.
    const QString day = next.left(8);
    int sequence = next.mid(8).toInt();
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ClaimBatches WHERE BatchNumber = ?");
    const auto inUse = [&](const QString& number) {
        if (context_.connection && context_.connection->isOpen())
            return context_.connection->scalar(sql, {number}).toLongLong() > 0;
        db::Connection own(context_.settings.connectionString);
        return own.scalar(sql, {number}).toLongLong() > 0;
    };
    QString number = next;
    for (int tries = 0; tries < 1000 && inUse(number); ++tries) {
        sequence = sequence % 999 + 1;
        number = day + QStringLiteral("%1").arg(sequence, 3, 10, QLatin1Char('0'));
    }
    return number;
}

bool frmOptions::numberInUse(const QString& column, const QString& value) const
{
    // Only code constants name the column; the number itself is bound.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM Claims WHERE %1 = ?").arg(column);
    if (context_.connection && context_.connection->isOpen())
        return context_.connection->scalar(sql, {value}).toLongLong() > 0;
    db::Connection own(context_.settings.connectionString);
    return own.scalar(sql, {value}).toLongLong() > 0;
}

bool frmOptions::btnOk_Click()
{
    try {
        // The numbers are checked before anything is stored, so a refusal changes nothing.
        const auto nextNumberFree = [this](QLineEdit* box, const QString& number,
                                           const QString& missing, const QString& column,
                                           const QString& label) {
            if (number.isEmpty()) {
                warn(box, missing, msgbox::vbExclamation);
                return false;
            }
            if (numberInUse(column, number)) {
                warn(box,
                     label + QStringLiteral(": '") + number +
                         QStringLiteral("' already exists in database."),
                     msgbox::vbCritical);
                return false;
            }
            return true;
        };
        QLineEdit* icnBox = pageNumbers->txtInterchangeNumber;
        const QString icn = normalisedInterchangeNumber(icnBox->text());
        if (!nextNumberFree(
                icnBox, icn,
                QStringLiteral(
                    "Please provide the Next Interchange Number. (Numeric values Only)."),
                QStringLiteral("InterchangeControlNumber"), QStringLiteral("Interchange Number")))
            return false;
        QLineEdit* claimBox = pageNumbers->txtClaimNumber;
        const QString claimNo = normalisedClaimNumber(claimBox->text());
        if (!nextNumberFree(
                claimBox, claimNo,
                QStringLiteral("Please provide the Next Claim Number. (Numeric values Only)."),
                QStringLiteral("ClaimNumber"), QStringLiteral("Claim Number")))
            return false;

        const qint32 printType = pagePrint->optPrintType[0]->isChecked() ? 0 : 1;
        const bool askPrint = pagePrint->chkPrintAfterSave->isChecked();
        for (QLineEdit* box : {pagePrint->txtTopMargin, pagePrint->txtLeftMargin})
            if (!frmOptTabPrint::marginIsValid(box)) {
                tabDetailOtherInfo->setCurrentWidget(pagePrint);
                warn(box,
                     QStringLiteral("Please type the margin in inches, for example ") +
                         frmOptTabPrint::marginText(0.49) + QStringLiteral("."),
                     msgbox::vbExclamation);
                return false;
            }
        const double top = frmOptTabPrint::marginValue(pagePrint->txtTopMargin);
        const double left = frmOptTabPrint::marginValue(pagePrint->txtLeftMargin);
        // Moving the print down or right shrinks the opposite margin: the printable area
        // keeps its size.
        const double bottom = pagePrint->dblTopMargin + pagePrint->dblBottomMargin - top;
        const double right = pagePrint->dblLeftMargin + pagePrint->dblRightMargin - left;
        qint32 schedules[3];
        for (int i = 0; i < 3; ++i)
            schedules[i] = pageSync->cmbSyncWhen[i]->ValueText().toInt();
        const qint32 sendAtStart = pageSync->chkSendRecv[0]->isChecked() ? 1 : 0;
        const qint32 sendAtExit = pageSync->chkSendRecv[1]->isChecked() ? 1 : 0;
        const bool autoBatchNo = pageNumbers->chkAutoGenBatchNo->isChecked();

        {
            SettingsScope settings;
            SetPrintFormType(printType);
            SetAskPrintAfterSave(askPrint);
            WriteAdaMargins(QStringList{marginSetting(top), marginSetting(bottom),
                                        marginSetting(left), marginSetting(right)}
                                .join(QLatin1Char(',')));
            SetInterchangeControlNoIndex(icn);
            SetClaimNoIndex(claimNo);
            SetSyncAtStartUp(schedules[0]);
            SetSyncAfterSendRecv(schedules[1]);
            SetSyncAtExiting(schedules[2]);
            SetSendRecvAtStartUp(sendAtStart);
            SetSendRecvAtExiting(sendAtExit);
            SetAutoGenBatchNo(autoBatchNo);
        }
        if (auto* main = app::mainWindow()) {
            main->lngPrintFormType = printType;
            main->blnAskPrintAfterSave = askPrint;
            main->lngSyncAtStartUp = schedules[0];
            main->lngSyncAfterSendRecv = schedules[1];
            main->lngSyncAtExiting = schedules[2];
            main->lngSendRecvAtStartUp = sendAtStart;
            main->lngSendRecvAtExiting = sendAtExit;
        }
        msgbox::MsgBox(QStringLiteral("Settings saved successfully."), msgbox::vbInformation,
                       kCaption, this);
        accept();
        return true;
    } catch (const MvError& e) {
        mCommon::ShowErrorMessage(0, kCaption, e.description(), QString(), msgbox::vbCritical,
                                  this);
    } catch (const std::exception& e) {
        mCommon::ShowErrorMessage(0, kCaption, QString::fromLocal8Bit(e.what()), QString(),
                                  msgbox::vbCritical, this);
    }
    return false;
}
