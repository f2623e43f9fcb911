#pragma once

#include <QObject>

#include <functional>

class QCloseEvent;
class QDialog;
namespace app {
class AppContext;
}

namespace members {

// Notices what the user changes in an editor (typed text, a ticked box, a chosen list row,
// a grid row) so that closing it without saving asks first. Changes made by the program
// while it loads a record do not count: the editor calls reset() when its load is done.
class UnsavedEdits : public QObject
{
    Q_OBJECT
public:
    // Watches every control of `editor` that exists now; asks through the context's boxes.
    UnsavedEdits(app::AppContext& context, QDialog* editor);

    bool changed() const { return changed_; }
    void reset() { changed_ = false; }
    void markChanged() { changed_ = true; }

    // For the editor's closeEvent: with changes, asks whether to save them. Yes runs
    // `save` (which closes the editor itself when it succeeds) and keeps this close from
    // going on; No lets the close go on; Cancel keeps the editor open. True when the close
    // may go on.
    bool confirmClose(QCloseEvent* event, const std::function<void()>& save);

private:
    app::AppContext& context_;
    QDialog* editor_;
    bool changed_ = false;
};

} // namespace members
