#include "app/claims/tracking/frmView.h"

#include "app/claims/tracking/TrackingView.h"
#include "app/claims/tracking/mTracking.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "app/shell/mFormsDentSettings.h"
#include "platform/com/MvError.h"
#include "services/SettingsBracket.h"
#include "ui/controls/DialogButtons.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

const QString kKey = QStringLiteral("TrackingRecCount");
const QString kCaption = QStringLiteral("View Options");

} // namespace

QString TrackingRecCountText()
{
    services::SettingsBracket bracket;
    try {
        return mFormsDentSettings::ReadSetting(kKey);
    } catch (const MvError& e) {
        if (!services::isMissingKey(e.number()))
            throw;
    }
    mFormsDentSettings::WriteSetting(kKey, QStringLiteral("10"));
    return QStringLiteral("10");
}

frmView::frmView(app::AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("frmView"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* frame = new QGroupBox(QStringLiteral("Claims tracking viewing options:"), this);
    frame->setObjectName(QStringLiteral("fraView"));
    optAll = new QRadioButton(QStringLiteral("View all Processed batches"), frame);
    optAll->setObjectName(QStringLiteral("optProcessed(0)"));
    optAll->setChecked(true);
    optOnly = new QRadioButton(QStringLiteral("View only:"), frame);
    optOnly->setObjectName(QStringLiteral("optProcessed(1)"));
    txtCount = new QLineEdit(frame);
    txtCount->setObjectName(QStringLiteral("txtCount"));
    txtCount->setMaxLength(10);
    txtCount->setEnabled(false);
    txtCount->setFixedWidth(60);
    auto* lblFilter0 = new QLabel(QStringLiteral("processed batches."), frame);
    lblFilter0->setObjectName(QStringLiteral("lblFilter(0)"));
    auto* lblFilter1 = new QLabel(
        QStringLiteral("All pending batches (new, opened, with errors, etc.) are shown always by "
                       "default."),
        frame);
    lblFilter1->setObjectName(QStringLiteral("lblFilter(1)"));
    QFont bold = lblFilter1->font();
    bold.setBold(true);
    lblFilter1->setFont(bold);
    lblFilter1->setWordWrap(true);

    auto* grid = new QGridLayout(frame);
    grid->addWidget(optAll, 0, 0, 1, 3);
    grid->addWidget(optOnly, 1, 0);
    grid->addWidget(txtCount, 1, 1);
    grid->addWidget(lblFilter0, 1, 2);
    grid->addWidget(lblFilter1, 2, 0, 1, 3);

    QHBoxLayout* buttons = okCancelRow(this, btnOk, btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(optAll, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optProcessed_Click();
    });
    connect(optOnly, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optProcessed_Click();
    });
    connect(btnOk, &QPushButton::clicked, this, &frmView::btnOk_Click);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmView::Form_Load()
{
    const QString count = TrackingRecCountText();
    txtCount->setText(count);
    (count.isEmpty() ? optAll : optOnly)->setChecked(true);
    txtCount->setEnabled(optOnly->isChecked());
}

void frmView::optProcessed_Click()
{
    txtCount->setEnabled(optOnly->isChecked());
    if (txtCount->isEnabled() && txtCount->text().trimmed().isEmpty())
        txtCount->setText(QStringLiteral("10"));
}

void frmView::RebuildProcessedView(qint32 n)
{
    mTracking::RebuildProcessedView(tracking::connection(context_), n);
}

void frmView::btnOk_Click()
{
    try {
        QString count;
        if (optOnly->isChecked()) {
            bool ok = false;
            const double typed = QLocale().toDouble(txtCount->text().trimmed(), &ok);
            if (!ok || !std::isfinite(typed)) {
                msgbox::MsgBox(QStringLiteral("Please type a valid number in this field."),
                               msgbox::vbExclamation, windowTitle(), this);
                txtCount->setFocus();
                txtCount->selectAll();
                return;
            }
            // Halves go to the even neighbour, as the count was always rounded.
            const double rounded = std::nearbyint(std::fabs(typed));
            if (rounded > std::numeric_limits<qint32>::max())
                throw MvError(6, QString(), QStringLiteral("Overflow"));
            const auto n = static_cast<qint32>(rounded);
            count = QString::number(n);
            RebuildProcessedView(n);
        } else {
            RebuildProcessedView(0);
        }
        txtCount->setText(count);
        mFormsDentSettings::WriteSetting(kKey, count);
        accept();
    } catch (const MvError& e) {
        mCommon::ShowErrorMessage(0, kCaption, e.description(), QString(), msgbox::vbCritical,
                                  this);
    } catch (const std::exception& e) {
        mCommon::ShowErrorMessage(0, kCaption, QString::fromLocal8Bit(e.what()), QString(),
                                  msgbox::vbCritical, this);
    }
}
