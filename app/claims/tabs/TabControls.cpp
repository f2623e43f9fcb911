#include "app/claims/tabs/TabControls.h"

#include "app/AppContext.h"
#include "app/claims/CurrentClaim.h"
#include "platform/grid/DataGrid.h"
#include "ui/controls/ucValuedCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QObject>
#include <QPalette>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>

namespace claimtabs {

void markClaimChanged(app::CurrentClaim& claim)
{
    if (!claim.blnLoading)
        claim.blnClaimChanged = true;
}

grid::DataGrid* detailGrid(const app::AppContext& context)
{
    const auto& grid = context.serviceLines.grid;
    return grid ? grid() : nullptr;
}

bool detailHasServiceDates(const app::AppContext& context)
{
    auto* g = detailGrid(context);
    if (!g)
        return false;
    int column = g->columnIndex(QStringLiteral("ServiceDate"));
    if (column < 0)
        column = 2;
    for (int row = 0; row < g->rowCount(); ++row)
        if (!g->value(row, column).isNull() && !g->value(row, column).toString().isEmpty())
            return true;
    return false;
}

void clearDetailServiceDates(const app::AppContext& context)
{
    auto* g = detailGrid(context);
    if (!g)
        return;
    int column = g->columnIndex(QStringLiteral("ServiceDate"));
    if (column < 0)
        column = 2; // the third of the bound columns
    for (int row = 0; row < g->rowCount(); ++row)
        if (!g->value(row, column).isNull())
            g->setValue(row, column, QVariant());
}

QValidator::State UpperCaseValidator::validate(QString& input, int& pos) const
{
    input = input.toUpper();
    pos = qMin(pos, static_cast<int>(input.size()));
    return Acceptable;
}

QLineEdit* textBox(QWidget* parent, const QString& name, bool upperCase)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    if (upperCase)
        box->setValidator(new UpperCaseValidator(box));
    return box;
}

QLineEdit* hiddenBox(QWidget* parent, const QString& name, const QString& text)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setText(text);
    box->setVisible(false);
    return box;
}

namespace {

template <class Control> Control* named(Control* control, const QString& name)
{
    control->setObjectName(name);
    return control;
}

} // namespace

QLabel* label(QWidget* parent, const QString& name, const QString& caption)
{
    return named(new QLabel(caption, parent), name);
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption)
{
    return named(new QCheckBox(caption, parent), name);
}

ucValuedCombo* valuedCombo(QWidget* parent, const QString& name)
{
    return named(new ucValuedCombo(parent), name);
}

QToolButton* lookUpPicture(QWidget* parent, const QString& name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(b->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b->setToolTip(QObject::tr("Look up (F5)"));
    return b;
}

QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption)
{
    return named(new QGroupBox(caption, parent), name);
}

namespace {

void showLocked(QWidget* box, bool locked)
{
    static const char* const kOwnPalette = "mvOwnPalette";
    if (locked) {
        if (!box->property(kOwnPalette).isValid())
            box->setProperty(kOwnPalette, QVariant::fromValue(box->palette()));
        QPalette p = box->palette();
        p.setColor(QPalette::Base, kLockedBack);
        box->setPalette(p);
    } else if (const QVariant own = box->property(kOwnPalette); own.isValid()) {
        box->setPalette(own.value<QPalette>());
        box->setProperty(kOwnPalette, QVariant());
    }
}

} // namespace

void lockControl(QWidget* control, bool readOnly)
{
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        showLocked(box, readOnly);
        box->setReadOnly(readOnly);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
        showLocked(text, readOnly);
        text->setReadOnly(readOnly);
    } else if (auto* combo = qobject_cast<ucValuedCombo*>(control)) {
        combo->setLocked(readOnly);
    } else if (control) {
        control->setEnabled(!readOnly);
    }
}

bool listsValue(const ucValuedCombo* list, const QString& value)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->comboBox()->itemData(i).toString() == value)
            return true;
    return false;
}

void setChangedText(QLineEdit* box, const QString& text)
{
    if (box->text() != text)
        box->setText(text);
}

void setChangedText(QPlainTextEdit* box, const QString& text)
{
    if (box->toPlainText() != text)
        box->setPlainText(text);
}

QWidget* namedControl(const QWidget* page, const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    if (page->objectName() == name)
        return const_cast<QWidget*>(page);
    return page->findChild<QWidget*>(name);
}

void numberEdited(app::CurrentClaim& claim, QLineEdit* idBox, bool filling,
                  const std::function<void()>& detach)
{
    markClaimChanged(claim);
    if (filling)
        return;
    if (idBox->text() != QLatin1String("0"))
        detach();
    idBox->setText(QStringLiteral("0"));
}

void clearFilling(QLineEdit* box, bool& filling)
{
    filling = true;
    box->clear();
    filling = false;
}

void setLookedUpOnly(QLineEdit* box, bool readOnly)
{
    box->setReadOnly(readOnly);
    QPalette p = box->palette();
    p.setColor(QPalette::Base,
               readOnly ? kLockedBack : box->style()->standardPalette().color(QPalette::Base));
    box->setPalette(p);
}

namespace {

class KeyDownFilter : public QObject
{
public:
    KeyDownFilter(QObject* parent, std::function<void(int)> onKey)
        : QObject(parent), onKey_(std::move(onKey))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            int code = key;
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                code = kKeyEnter;
            else if (key == Qt::Key_F5)
                code = kKeyF5;
            onKey_(code);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> onKey_;
};

QString oneLine(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\r\n\u2028\u2029]"));
    QString s = text;
    return s.replace(breaks, QStringLiteral(" ")).toUpper();
}

} // namespace

void onKeyDown(QLineEdit* box, std::function<void(int keyCode)> onKey)
{
    box->installEventFilter(new KeyDownFilter(box, std::move(onKey)));
}

RemarksEdit::RemarksEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
}

void RemarksEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed != typed.toUpper() &&
        !(event->modifiers() & Qt::ControlModifier)) {
        insertPlainText(oneLine(typed));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void RemarksEdit::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText())
        insertPlainText(oneLine(source->text()));
}

} // namespace claimtabs
