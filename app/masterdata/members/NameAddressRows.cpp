#include "app/masterdata/members/NameAddressRows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace members {

QLineEdit* namedLineEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

void showTextsFromStart(QWidget* form)
{
    for (QLineEdit* edit : form->findChildren<QLineEdit*>())
        if (!edit->hasFocus())
            edit->setCursorPosition(0);
}

int addNameAddressRows(QGridLayout* g, QWidget* labelParent, const NameAddressFields& f, int r)
{
    g->addWidget(new QLabel(QStringLiteral("Name (Last/Org, First, Middle):"), labelParent), r, 0);
    g->addWidget(f.lastName, r, 1);
    g->addWidget(f.firstName, r, 2);
    g->addWidget(f.middleName, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Address 1:"), labelParent), ++r, 0);
    g->addWidget(f.address1, r, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Address 2:"), labelParent), ++r, 0);
    g->addWidget(f.address2, r, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("City, State, Zip Code:"), labelParent), ++r, 0);
    g->addWidget(f.city, r, 1);
    auto* stateRow = new QHBoxLayout;
    stateRow->addWidget(f.state);
    stateRow->addWidget(f.stateLookUp);
    g->addLayout(stateRow, r, 2);
    g->addWidget(f.zipCode, r, 3);
    return r;
}

} // namespace members
