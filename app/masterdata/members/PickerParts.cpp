/*
 * Gives the picker windows their common look and their common way of choosing a row: window
 * colours, buttons that Enter leaves alone, labelled filter boxes and a read-only list. The
 * helpers keep no state; each one works on the widgets passed in, and new widgets belong to the
 * given parent. The picker's own choose function is the one thing that flows back, through
 * connectChoose().
 */
#include "app/masterdata/members/PickerParts.h"
#include "app/masterdata/members/EditorParts.h"

#include "platform/com/HandlerGuard.h"
#include "platform/grid/DataGrid.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace members {

void setUpPicker(QDialog* dialog, const QString& objectName, const QString& title)
{
    setUpWindow(dialog, objectName, title, Qt::Tool);
    // Without a leading # the name works as a type selector, so the background goes to a dialog
    // whose class is called objectName.
    dialog->setStyleSheet(objectName +
                          QStringLiteral(" { background-color: #ECECEC; } "
                                         "QPushButton { background-color: #C7D1DE; }"));
}

QPushButton* pickerButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // QDialog makes its push buttons auto-default, and Enter would then click one of them.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* addFilterBox(QGridLayout* row, QWidget* parent, int col, const char* label,
                        const char* labelName, const char* boxName)
{
    auto* l = new QLabel(QString::fromLatin1(label), parent);
    l->setObjectName(QString::fromLatin1(labelName));
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(boxName));
    row->addWidget(l, 0, col);
    row->addWidget(e, 1, col);
    return e;
}

void setUpPickerGrid(grid::DataGrid* list)
{
    list->setReadOnly(true);
    list->setSortable(true);
    list->setAlternateRowColor(QColor(0xF4, 0xF4, 0xF4));
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSize(8);
    list->setFont(verdana);
}

void connectChoose(grid::DataGrid* list, QWidget* owner, std::function<void()> choose)
{
    // The owner is the connection's context: when it is destroyed the connection ends, so the
    // captured pointer is not used afterwards.
    QObject::connect(list, &grid::DataGrid::rowDoubleClicked, owner,
                     [owner, choose] { guardHandler(owner, [&] { choose(); }); });
    QObject::connect(list, &grid::DataGrid::keyDown, owner,
                     [owner, choose](int key, Qt::KeyboardModifiers, const QString&) {
                         if (key == Qt::Key_Return || key == Qt::Key_Enter)
                             guardHandler(owner, [&] { choose(); });
                     });
}

} // namespace members
