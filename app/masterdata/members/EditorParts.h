#pragma once

#include <QString>
#include <qnamespace.h>

#include <functional>

class QCheckBox;
class QDialog;
class QGridLayout;
class QLineEdit;
class QToolButton;
class QWidget;
class ucSearchCombo;
namespace app {
class AppContext;
}
namespace grid {
class DataGrid;
struct RowUpdate;
} // namespace grid

// The pieces the member, provider and payer editors are built from.
namespace members {

// A fixed-size window with a title and a close box, named for tests.
void setUpWindow(QDialog* window, const QString& objectName, const QString& title,
                 Qt::WindowType frame = Qt::Dialog);

// Controls named for tests and for the code that finds controls by name.
QLineEdit* namedLineEdit(QWidget* parent, const char* name);
QCheckBox* namedCheckBox(QWidget* parent, const QString& caption, const char* name);
// A "..." button that opens a look-up.
QToolButton* lookUpButton(QWidget* parent, const QString& name);

// After loading a record: every line edit of the form shows its text from the start, not
// scrolled to its end where setText leaves the cursor.
void showTextsFromStart(QWidget* form);

// The name and address boxes of the member and provider editors.
struct NameAddressFields
{
    QLineEdit* lastName = nullptr;
    QLineEdit* firstName = nullptr;
    QLineEdit* middleName = nullptr;
    QLineEdit* address1 = nullptr;
    QLineEdit* address2 = nullptr;
    QLineEdit* city = nullptr;
    QLineEdit* state = nullptr;
    QToolButton* stateLookUp = nullptr;
    QLineEdit* zipCode = nullptr;

    // The boxes "txt<prefix>LastName" ... "txt<prefix>ZipCode" and the state's look-up
    // button "imgLookUp<prefix>State".
    static NameAddressFields create(QWidget* parent, const QString& prefix);

    // Lays the name, address and city/state/zip rows out from row `row` on, with their
    // captions; returns the last row used.
    int addRows(QGridLayout* grid, QWidget* labelParent, int row = 0) const;

    // A member or provider record's name and address into the boxes and back.
    template <class Record> void show(const Record& r) const
    {
        setTexts({r.firstName, r.lastName, r.middleName, r.addressLine1, r.addressLine2, r.city,
                  r.state, r.zipCode});
    }
    template <class Record> void collect(Record& r) const
    {
        r.firstName = text(firstName);
        r.lastName = text(lastName);
        r.middleName = text(middleName);
        r.addressLine1 = text(address1);
        r.addressLine2 = text(address2);
        r.city = text(city);
        r.state = text(state);
        r.zipCode = text(zipCode);
    }

    // The checks of the last name, the address, the state (a known one) and the zip code
    // (5 or 9 digits), as "<subject> Last Name" and so on; the zip code's length message
    // names `zipSubject`. `refuse` shows a failed check's message and focuses its box.
    bool validateAddress(app::AppContext& context, const QString& subject,
                         const QString& zipSubject,
                         const std::function<bool(bool, const QString&, QWidget*)>& refuse) const;
    // First name required, middle name optional, each of 25 at most.
    bool validateGivenNames(const QString& subject) const;

private:
    struct Texts
    {
        QString first, last, middle, address1, address2, city, state, zip;
    };
    void setTexts(const Texts& t) const;
    static QString text(const QLineEdit* box);
};

// An editable grid whose rows are checked as the user leaves them, with the context's
// warning box and an optional check before rows are deleted.
void makeEditableGrid(grid::DataGrid* grid, app::AppContext& context,
                      std::function<void(grid::RowUpdate&)> rowCheck,
                      std::function<void(const QList<int>&, bool&)> beforeDelete = {});

// A search combo filled from `sql` (value, name), its placeholder standing for "0".
struct SearchComboFill
{
    QString placeholder;
    QString nameField;
    QString sql;
    QString dropHeight;
};
void fillSearchCombo(app::AppContext& context, ucSearchCombo* combo, const SearchComboFill& fill);
// The active electronic and paper-claim payers under "<SELECT PAYER>".
void fillPayerCombo(app::AppContext& context, ucSearchCombo* combo, const QString& dropHeight);

} // namespace members
