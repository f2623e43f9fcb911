#include "ui/controls/ucValuedCombo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyle>

namespace {
constexpr int kValueRole = Qt::UserRole;
}

ucValuedCombo::ucValuedCombo(QWidget* parent) : QWidget(parent), combo_(new QComboBox(this))
{
    combo_->setObjectName(QStringLiteral("cmbList"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(combo_);
    setFocusProxy(combo_);
    setSizePolicy(combo_->sizePolicy());
    combo_->installEventFilter(this);
    combo_->setCurrentIndex(-1);
    // Only the user's picks arrive here; code writes run under a blocker and emit by hand.
    connect(combo_, &QComboBox::currentIndexChanged, this, [this](int) { emitChanged(); });
}

void ucValuedCombo::AddItem(const QString& value, const QString& text)
{
    const QSignalBlocker block(combo_);
    const int chosen = combo_->currentIndex();
    combo_->addItem(text, value.isNull() ? QString("") : value);
    // The list opens as wide as its longest entry, however narrow the box.
    const int wanted = combo_->fontMetrics().horizontalAdvance(text) + 24 +
                       combo_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, combo_);
    if (wanted > combo_->view()->minimumWidth())
        combo_->view()->setMinimumWidth(wanted);
    // QComboBox chooses its first row by itself; a freshly built list has no choice.
    combo_->setCurrentIndex(chosen);
}

void ucValuedCombo::AddItem(qint64 value, const QString& text)
{
    AddItem(QString::number(value), text);
}

void ucValuedCombo::Clear()
{
    const QSignalBlocker block(combo_);
    combo_->clear();
    combo_->view()->setMinimumWidth(0);
    combo_->setCurrentIndex(-1);
}

std::optional<QString> ucValuedCombo::Value() const
{
    const int row = combo_->currentIndex();
    if (row < 0)
        return std::nullopt;
    return combo_->itemData(row, kValueRole).toString();
}

void ucValuedCombo::setValue(const QString& value)
{
    int found = -1;
    for (int i = 0; i < combo_->count(); ++i) {
        if (combo_->itemData(i, kValueRole).toString() == value) {
            found = i;
            break;
        }
    }
    {
        const QSignalBlocker block(combo_);
        combo_->setCurrentIndex(found);
    }
    emitChanged();
}

QString ucValuedCombo::Text() const
{
    return combo_->currentIndex() < 0 ? QString() : combo_->currentText();
}

int ucValuedCombo::count() const
{
    return combo_->count();
}

void ucValuedCombo::setLocked(bool locked)
{
    locked_ = locked;
}

void ucValuedCombo::setBackColor(const QColor& color)
{
    QPalette p = combo_->palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Button, color);
    combo_->setPalette(p);
}

bool ucValuedCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == combo_ && locked_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // Tab still moves on; every other key could change the choice.
            const int key = static_cast<QKeyEvent*>(event)->key();
            return key != Qt::Key_Tab && key != Qt::Key_Backtab;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ucValuedCombo::emitChanged()
{
    emit ValueChanged(ValueText());
}
