#pragma once

#include <QList>
#include <QString>

#include <map>
#include <memory>

class QAction;
class QMainWindow;
class QObject;

// The command-bar design of the main window, read from our own XML layout file:
//
//   <CommandBars>
//     <Commands>
//       <Command id="1021" caption="New &amp;Batch" tooltip="..." shortcut="Ctrl+B"
//                icon="SP_FileIcon"/>
//     </Commands>
//     <MenuBar>
//       <Menu caption="&amp;File"> <Control id="1021"/> <Separator/> <Menu ...> </Menu>
//     </MenuBar>
//     <ToolBar name="tbStandard" caption="Standard"> <Control id="1021"/> </ToolBar>
//   </CommandBars>
//
// Every command exists once as a QAction, shared by all the menus and tool bars that
// hold it, so enabling it by identifier acts everywhere at once.
struct CommandBarLayout
{
    struct Command
    {
        int id = 0;
        QString caption;
        QString tooltip;
        QString shortcut;
        QString icon; // a QStyle::StandardPixmap name, "" for none
    };
    struct Item
    {
        enum Kind { Control, Separator, Submenu } kind = Control;
        int id = 0;                         // Control
        QString caption;                    // Submenu
        std::shared_ptr<QList<Item>> items; // Submenu
    };
    struct Bar
    {
        QString name; // object name, the key of the saved layout
        QString caption;
        QList<Item> items;
    };

    std::map<int, Command> commands;
    QList<Item> menuBar; // top-level Submenu items
    QList<Bar> toolBars;
};

// Reads a layout file; MvError naming the file when it is missing or not a layout.
CommandBarLayout loadCommandBarLayout(const QString& path);

// Builds the menu bar and tool bars of a window from a layout. The actions are made
// children of the window and returned by identifier.
std::map<int, QAction*> applyCommandBarLayout(QMainWindow* window, const CommandBarLayout& layout);
