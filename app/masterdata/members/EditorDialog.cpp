#include "app/masterdata/members/EditorDialog.h"
#include "app/masterdata/members/EditorParts.h"

#include "app/masterdata/members/ContextServices.h"
#include "app/masterdata/members/UnsavedEdits.h"
#include "app/masterdata/members/frmCodeLookUp.h"
#include "platform/com/HandlerGuard.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace members {

EditorDialog::EditorDialog(app::AppContext& context, const QString& objectName,
                           const QString& title, QWidget* parent)
    : QDialog(parent), context_(context)
{
    setUpWindow(this, objectName, title);
}

EditorDialog::~EditorDialog() = default;

void EditorDialog::watchEdits()
{
    edits_ = new UnsavedEdits(context_, this);
}

bool EditorDialog::hasUnsavedChanges() const
{
    return edits_ && edits_->changed();
}

void EditorDialog::markUnsaved()
{
    if (edits_)
        edits_->markChanged();
}

void EditorDialog::connectStateLookUp(QLineEdit* state, QToolButton* button)
{
    state_ = state;
    connect(button, &QToolButton::clicked, this,
            [this] { guardHandler(this, [&] { stateLookUp(); }); });
    state->installEventFilter(this);
}

void EditorDialog::stateLookUp()
{
    const QString before = state_->text();
    state_->setText(StatesLookUp(context_, before, this));
    if (state_->text() != before && edits_)
        edits_->markChanged();
}

bool EditorDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == state_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F5) {
            guardHandler(this, [&] { stateLookUp(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool EditorDialog::check(bool ok, const QString& message, QWidget* focus)
{
    if (ok)
        return true;
    warn(context_, message, this);
    focus->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(focus))
        e->selectAll();
    return false;
}

void EditorDialog::closeEvent(QCloseEvent* event)
{
    if (loaded_ && edits_ &&
        !edits_->confirmClose(event, [this] { guardHandler(this, [&] { okClicked(); }); }))
        return;
    QDialog::closeEvent(event);
    if (event->isAccepted())
        closed();
}

void EditorDialog::keyPressEvent(QKeyEvent* event)
{
    // Esc closes as the close box does, so unsaved changes are asked about; an Esc that
    // ends a cell edit or a row edit in a grid never reaches the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace members
