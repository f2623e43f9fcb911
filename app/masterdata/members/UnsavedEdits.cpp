/*
 * Keeps one flag that says whether the user has edited a dialog, and turns it into a save question
 * when the dialog closes. The constructor hooks the controls it finds, so the dialog has to be
 * built before it. The flag stays up until reset() or until the user answers No.
 */
#include "app/masterdata/members/UnsavedEdits.h"
#include "app/masterdata/members/ContextServices.h"

#include "app/shell/MessageBoxService.h"
#include "platform/grid/DataGrid.h"
#include "ui/controls/ucValuedCombo.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>

namespace members {

UnsavedEdits::UnsavedEdits(app::AppContext& context, QDialog* editor)
    : QObject(editor), context_(context), editor_(editor)
{
    // textEdited, clicked and activated fire for the user's actions but not for setText() or
    // setChecked(), so filling those controls from code leaves the flag alone.
    const auto mark = [this] { changed_ = true; };
    for (QLineEdit* e : editor->findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textEdited, this, mark);
    for (QPlainTextEdit* e : editor->findChildren<QPlainTextEdit*>())
        connect(e->document(), &QTextDocument::contentsChange, this, [this, e](int, int r, int a) {
            // The user's typing only: loading puts the text in while the box has no focus.
            if ((r || a) && e->hasFocus())
                changed_ = true;
        });
    for (QAbstractButton* b : editor->findChildren<QAbstractButton*>())
        if (b->isCheckable())
            connect(b, &QAbstractButton::clicked, this, mark);
    for (ucValuedCombo* c : editor->findChildren<ucValuedCombo*>())
        connect(c->comboBox(), &QComboBox::activated, this, mark);
    for (grid::DataGrid* g : editor->findChildren<grid::DataGrid*>())
        connect(g, &grid::DataGrid::modified, this, mark);
}

bool UnsavedEdits::confirmClose(QCloseEvent* event, const std::function<void()>& save)
{
    if (!changed_)
        return true;
    const int answer = messageBox(context_,
                                  QStringLiteral("Do you want to save the changes?\r\n"
                                                 "If you choose NO, all changes will be lost."),
                                  msgbox::vbYesNoCancel | msgbox::vbQuestion, QString(), editor_);
    if (answer == msgbox::vbNo) {
        changed_ = false;
        return true;
    }
    // Refused before save() runs, because a successful save closes the editor from inside that
    // call. That is a second close event, and it passes once the flag has been reset.
    event->ignore();
    if (answer == msgbox::vbYes)
        save();
    return false;
}

} // namespace members
