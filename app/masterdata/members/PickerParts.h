#pragma once

#include "app/IMainWindow.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>

#include <functional>

class QDialog;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;
namespace app {
class AppContext;
}
namespace grid {
class DataGrid;
}

// The parts the member and referring-provider pickers are built from, so both look and
// answer the same.
namespace members {

// The one instance a window keeps for the run (the pickers, the member editor): made with
// the context on first use, owned by the main window and gone at exit.
template <class Window> class SharedInstance
{
public:
    static Window& shared(app::AppContext& context)
    {
        if (!slot()) {
            app::IMainWindow* main = app::mainWindow();
            slot() = new Window(context, main ? main->widget() : nullptr);
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { destroyShared(); });
        }
        return *slot();
    }
    static void destroyShared() { delete slot().data(); }

protected:
    // The instance when it exists; nullptr otherwise.
    static Window* existing() { return slot(); }

private:
    static QPointer<Window>& slot()
    {
        static QPointer<Window> instance;
        return instance;
    }
};

// Name, caption, tool-window frame and colours of a picker.
void setUpPicker(QDialog* dialog, const QString& objectName, const QString& title);

// A button that Enter in a filter box does not press.
QPushButton* pickerButton(QWidget* parent, const char* name, const QString& caption);

// A filter box under its label in column `col` of the filter row.
QLineEdit* addFilterBox(QGridLayout* row, QWidget* parent, int col, const char* label,
                        const char* labelName, const char* boxName);

// The list: read only, sortable, banded, in small Verdana.
void setUpPickerGrid(grid::DataGrid* list);

// A double click or Enter on the list chooses its current row.
void connectChoose(grid::DataGrid* list, QWidget* owner, std::function<void()> choose);

} // namespace members
