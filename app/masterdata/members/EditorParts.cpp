#include "app/masterdata/members/EditorParts.h"

#include "app/masterdata/members/ContextServices.h"
#include "app/masterdata/members/MemberChecks.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "ui/zentiq/ucSearchCombo.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace members {

void setUpWindow(QDialog* window, const QString& objectName, const QString& title,
                 Qt::WindowType frame)
{
    window->setObjectName(objectName);
    window->setWindowTitle(title);
    window->setWindowFlags(frame | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
}

QLineEdit* namedLineEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QCheckBox* namedCheckBox(QWidget* parent, const QString& caption, const char* name)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QToolButton* lookUpButton(QWidget* parent, const QString& name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    return b;
}

void showTextsFromStart(QWidget* form)
{
    for (QLineEdit* edit : form->findChildren<QLineEdit*>())
        if (!edit->hasFocus())
            edit->setCursorPosition(0);
}

NameAddressFields NameAddressFields::create(QWidget* parent, const QString& prefix)
{
    const auto box = [&](const char* field) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("txt") + prefix + QLatin1String(field));
        return e;
    };
    NameAddressFields f;
    f.lastName = box("LastName");
    f.firstName = box("FirstName");
    f.middleName = box("MiddleName");
    f.address1 = box("Address1");
    f.address2 = box("Address2");
    f.city = box("City");
    f.state = box("State");
    f.stateLookUp =
        lookUpButton(parent, QStringLiteral("imgLookUp") + prefix + QStringLiteral("State"));
    f.zipCode = box("ZipCode");
    return f;
}

int NameAddressFields::addRows(QGridLayout* g, QWidget* labelParent, int r) const
{
    g->addWidget(new QLabel(QStringLiteral("Name (Last/Org, First, Middle):"), labelParent), r, 0);
    g->addWidget(lastName, r, 1);
    g->addWidget(firstName, r, 2);
    g->addWidget(middleName, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Address 1:"), labelParent), ++r, 0);
    g->addWidget(address1, r, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Address 2:"), labelParent), ++r, 0);
    g->addWidget(address2, r, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("City, State, Zip Code:"), labelParent), ++r, 0);
    g->addWidget(city, r, 1);
    auto* stateRow = new QHBoxLayout;
    stateRow->addWidget(state);
    stateRow->addWidget(stateLookUp);
    g->addLayout(stateRow, r, 2);
    g->addWidget(zipCode, r, 3);
    return r;
}

void NameAddressFields::setTexts(const Texts& t) const
{
    firstName->setText(t.first);
    lastName->setText(t.last);
    middleName->setText(t.middle);
    address1->setText(t.address1);
    address2->setText(t.address2);
    city->setText(t.city);
    state->setText(t.state);
    zipCode->setText(t.zip);
}

QString NameAddressFields::text(const QLineEdit* box)
{
    return box->text();
}

bool NameAddressFields::validateAddress(
    app::AppContext& context, const QString& subject, const QString& zipSubject,
    const std::function<bool(bool, const QString&, QWidget*)>& refuse) const
{
    const auto field = [&](const char* name) { return subject + QLatin1Char(' ') + name; };
    using mFormValidation::ValidateTextField;
    if (!ValidateTextField(lastName, field("Last Name"), kText, 35, true) ||
        !ValidateTextField(address1, field("Address 1"), kText, 55, true) ||
        !ValidateTextField(address2, field("Address 2"), kText, 55, false) ||
        !ValidateTextField(city, field("City"), kText, 30, true) ||
        !ValidateTextField(state, field("State"), kText, 2, true))
        return false;
    if (!refuse(isKnownState(openConnection(context), state->text()),
                QStringLiteral("Please select a valid ") + subject + QStringLiteral(" State."),
                state))
        return false;
    if (!ValidateTextField(zipCode, field("Zip Code"), kNumber, 9, true))
        return false;
    // Digits only: a sign, a point or an exponent passes the number check.
    const QString zip = zipCode->text();
    return refuse((zip.size() == 5 || zip.size() == 9) && isAllDigits(zip),
                  QStringLiteral("The ") + zipSubject +
                      QStringLiteral(" Zip Code field length must be 5 or 9 digits."),
                  zipCode);
}

bool NameAddressFields::validateGivenNames(const QString& subject) const
{
    using mFormValidation::ValidateTextField;
    return ValidateTextField(firstName, subject + QStringLiteral(" First Name"), kText, 25, true) &&
           ValidateTextField(middleName, subject + QStringLiteral(" Middle Name"), kText, 25,
                             false);
}

void makeEditableGrid(grid::DataGrid* grid, app::AppContext& context,
                      std::function<void(grid::RowUpdate&)> rowCheck,
                      std::function<void(const QList<int>&, bool&)> beforeDelete)
{
    grid->setAllowAddNew(true);
    grid->setAllowDelete(true);
    grid->setWarningHandler(
        [&context](QWidget* parent, const QString& message) { warn(context, message, parent); });
    grid->setRowCheck(std::move(rowCheck));
    if (beforeDelete)
        grid->setBeforeDelete(std::move(beforeDelete));
}

void fillSearchCombo(app::AppContext& context, ucSearchCombo* combo, const SearchComboFill& fill)
{
    combo->setDataValue(QStringLiteral("0"));
    combo->setDefaultText(fill.placeholder);
    combo->setComboNameField(fill.nameField);
    combo->setComboSQL(fill.sql);
    combo->setConnectionString(openConnection(context).connectionString());
    combo->setDropHeight(fill.dropHeight);
    combo->FillData();
}

void fillPayerCombo(app::AppContext& context, ucSearchCombo* combo, const QString& dropHeight)
{
    fillSearchCombo(context, combo,
                    {QStringLiteral("<SELECT PAYER>"), QStringLiteral("AccountName"),
                     QStringLiteral("SELECT EntityID, AccountName FROM Entities WHERE "
                                    "IdentifierCode IN ('I', 'M') AND Active <> 0"),
                     dropHeight});
}

} // namespace members
