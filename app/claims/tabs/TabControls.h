#pragma once

#include <QColor>
#include <QPlainTextEdit>
#include <QString>
#include <QValidator>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;
class ucValuedCombo;

namespace app {
class AppContext;
struct CurrentClaim;
} // namespace app
namespace grid {
class DataGrid;
}

// Small pieces the claim tabs share.
namespace claimtabs {

// Back colour of boxes that only look-ups fill, and of the tab pages.
inline const QColor kLockedBack(0xEC, 0xEC, 0xEC);

// Marks the claim on the tabs as changed, unless the program itself is filling them.
void markClaimChanged(app::CurrentClaim& claim);

// The service-line grid "jsDetail" of the claim detail tab, or nullptr while none exists.
grid::DataGrid* detailGrid(const app::AppContext& context);
// Empties the service date of every line on that grid, as pending edits of the lines.
void clearDetailServiceDates(const app::AppContext& context);
// True when a line of the service-line grid holds a service date.
bool detailHasServiceDates(const app::AppContext& context);

// Twips at design become pixels at 15 twips a pixel.
inline int twips(int value)
{
    return value / 15;
}

// Turns what is typed into capitals, since claims store their texts that way.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

QLineEdit* textBox(QWidget* parent, const QString& name, bool upperCase = true);
QLineEdit* hiddenBox(QWidget* parent, const QString& name, const QString& text = "0");
QLabel* label(QWidget* parent, const QString& name, const QString& caption);
QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption);
ucValuedCombo* valuedCombo(QWidget* parent, const QString& name);
// A look-up picture: a flat button beside its box.
QToolButton* lookUpPicture(QWidget* parent, const QString& name);
QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption);

// The read-only lock of a claim's control: a box stays readable, grey as the boxes that
// only look-ups fill, with its own colours back when unlocked; a list keeps its value;
// anything else is disabled.
void lockControl(QWidget* control, bool readOnly);

// True when a row of the list carries that value.
bool listsValue(const ucValuedCombo* list, const QString& value);

// A box's text, set only when it differs, so neither cursor nor change handlers move.
void setChangedText(QLineEdit* box, const QString& text);
void setChangedText(QPlainTextEdit* box, const QString& text);
// The control named `name` on a tab page; nullptr when none.
QWidget* namedControl(const QWidget* page, const QString& name);

// The change of a number box that names an attached record (a member, a referrer) by the
// hidden id box beside it: the claim is marked and, unless a loader is writing, an attached
// record lets go (`detach` empties what it filled) and the id box goes back to "0".
void numberEdited(app::CurrentClaim& claim, QLineEdit* idBox, bool filling,
                  const std::function<void()>& detach);

// Empties a number box with the filling flag up, so that its change handler only marks the
// claim and detaches nothing.
void clearFilling(QLineEdit* box, bool& filling);

// Read-only with the grey back colour, or editable with the window colour.
void setLookedUpOnly(QLineEdit* box, bool readOnly);

// Runs `onKey` with the key code (13 Enter, 116 F5, else the Qt key) of every key press
// in the box; the key still reaches the box.
void onKeyDown(QLineEdit* box, std::function<void(int keyCode)> onKey);

inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyF5 = 116;

// The remarks box: several lines shown, typed in capitals, on one line of text. The claim
// file carries remarks as one field and the claim check refuses line breaks, so Enter
// does not break the line and a pasted break becomes a blank.
class RemarksEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit RemarksEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace claimtabs
