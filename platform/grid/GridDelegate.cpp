#include "platform/grid/GridDelegate.h"

#include "platform/grid/GridModel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace grid {
namespace {

// The list opens as wide as its longest entry, however narrow the cell: a code's
// description is what the user chooses by.
void fillCombo(QComboBox* combo, const ValueList& items)
{
    int widest = 0;
    const QFontMetrics metrics(combo->font());
    for (const auto& item : items) {
        combo->addItem(item.text, item.value);
        widest = qMax(widest, metrics.horizontalAdvance(item.text));
    }
    combo->view()->setMinimumWidth(
        widest + 24 + combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, combo));
}

void makeUpperCase(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int pos = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(pos);
    });
}

void addCalendar(QLineEdit* edit)
{
    QAction* pick = edit->addAction(QApplication::style()->standardIcon(QStyle::SP_ArrowDown),
                                    QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("pickDate"));
    QObject::connect(pick, &QAction::triggered, edit, [edit] {
        // A child of the editor, so the editor does not close when the calendar takes
        // the focus.
        auto* calendar = new QCalendarWidget(edit);
        calendar->setObjectName(QStringLiteral("calendar"));
        calendar->setWindowFlags(Qt::Popup);
        calendar->setAttribute(Qt::WA_DeleteOnClose);
        const QDate typed = QDate::fromString(edit->text().trimmed(), "MM/dd/yyyy");
        if (typed.isValid())
            calendar->setSelectedDate(typed);
        QObject::connect(calendar, &QCalendarWidget::clicked, edit, [edit, calendar](QDate d) {
            edit->setText(d.toString("MM/dd/yyyy"));
            calendar->close();
            edit->setFocus();
        });
        calendar->move(edit->mapToGlobal(QPoint(0, edit->height())));
        calendar->show();
    });
}

} // namespace

GridDelegate::GridDelegate(GridModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model)
{
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const
{
    const int c = index.column();
    const Column& col = model_->column(c);
    if (col.kind == ColumnKind::Check || col.kind == ColumnKind::Icon || col.cellButton)
        return nullptr;
    QWidget* editor = nullptr;
    if (col.dropDown != DropDown::None) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        fillCombo(combo, model_->choices(c));
        combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        combo->completer()->setFilterMode(Qt::MatchContains);
        combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
        if (col.upperCase)
            makeUpperCase(combo->lineEdit());
        editor = combo;
    } else {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (col.maxLength > 0)
            edit->setMaxLength(col.maxLength);
        if (col.upperCase)
            makeUpperCase(edit);
        if (col.kind == ColumnKind::Number || col.kind == ColumnKind::Money)
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (col.kind == ColumnKind::Date)
            addCalendar(edit);
        editor = edit;
    }
    editor->setObjectName(QStringLiteral("editor_") + col.key);
    editor_ = editor;
    editorColumn_ = c;
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int i = combo->findText(text);
        if (i >= 0)
            combo->setCurrentIndex(i);
        combo->setEditText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(text);
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const
{
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        text = combo->currentText();
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        text = edit->text();
    else
        return;
    committing_ = true;
    model->setData(index, text, Qt::EditRole);
    committing_ = false;
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    if (editor == editor_) {
        editor_ = nullptr;
        editorColumn_ = -1;
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

void GridDelegate::refreshChoices(int c)
{
    auto* combo = qobject_cast<QComboBox*>(editor_.data());
    if (!combo || editorColumn_ != c)
        return;
    const QString text = combo->currentText();
    const int pos = combo->lineEdit()->cursorPosition();
    const QSignalBlocker block(combo);
    combo->clear();
    fillCombo(combo, model_->choices(c));
    combo->setEditText(text);
    combo->lineEdit()->setCursorPosition(pos);
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    if (!model_->column(index.column()).cellButton) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionButton button;
    button.rect = option.rect.adjusted(1, 1, -1, -1);
    button.text = index.data(Qt::DisplayRole).toString();
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    button.fontMetrics = option.fontMetrics;
    const QWidget* w = option.widget;
    (w ? w->style() : QApplication::style())
        ->drawControl(QStyle::CE_PushButton, &button, painter, w);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                               const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (model_->column(index.column()).cellButton) {
        const bool click =
            event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            option.rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint());
        const bool key = event->type() == QEvent::KeyPress &&
                         static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        if (click || key) {
            emit buttonClicked(index);
            return true;
        }
        return false;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        emit keyEvent(static_cast<QKeyEvent*>(event));
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace grid
