#pragma once

#include <QDialog>

class QLineEdit;
class QToolButton;
namespace app {
class AppContext;
}

namespace members {

class UnsavedEdits;

// What the member and provider editors share: the frame, the context they were opened
// with, the question about unsaved changes when they close (Esc as the close box), the
// state look-up and the check that shows a refusal and focuses its control.
class EditorDialog : public QDialog
{
    Q_OBJECT
public:
    ~EditorDialog() override;

    bool isLoaded() const { return loaded_; }
    bool hasUnsavedChanges() const;
    // Boxes a caller filled after load() (the eligibility answer's member) count as the
    // user's edits: closing without saving asks, as for typed data.
    void markUnsaved();

protected:
    EditorDialog(app::AppContext& context, const QString& objectName, const QString& title,
                 QWidget* parent);

    // Once the controls are built: from then on what the user changes counts.
    void watchEdits();
    // The state box's look-up: its button, and Enter or F5 in the box.
    void connectStateLookUp(QLineEdit* state, QToolButton* button);

    // Ok, and Yes to saving the changes on closing.
    virtual void okClicked() = 0;
    // After a close that went on.
    virtual void closed() {}

    // False, after the warning and with `focus` brought forward, unless `ok`.
    bool check(bool ok, const QString& message, QWidget* focus);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    app::AppContext& context_;
    bool loaded_ = false;
    UnsavedEdits* edits_ = nullptr;

private:
    void stateLookUp();

    QLineEdit* state_ = nullptr;
};

} // namespace members
