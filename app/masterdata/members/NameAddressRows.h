#pragma once

#include <QString>

class QGridLayout;
class QLineEdit;
class QToolButton;
class QWidget;

namespace members {

// A line edit named for tests and for the code that finds controls by name.
QLineEdit* namedLineEdit(QWidget* parent, const char* name);

// After loading a record: every line edit of the form shows its text from the start, not
// scrolled to its end where setText leaves the cursor.
void showTextsFromStart(QWidget* form);

// The name and address boxes that the member and provider editors share.
struct NameAddressFields
{
    QLineEdit* lastName;
    QLineEdit* firstName;
    QLineEdit* middleName;
    QLineEdit* address1;
    QLineEdit* address2;
    QLineEdit* city;
    QLineEdit* state;
    QToolButton* stateLookUp;
    QLineEdit* zipCode;
};

// Lays the name, address and city/state/zip rows out from row `row` on, with their
// captions; returns the last row used.
int addNameAddressRows(QGridLayout* grid, QWidget* labelParent, const NameAddressFields& f,
                       int row = 0);

} // namespace members
