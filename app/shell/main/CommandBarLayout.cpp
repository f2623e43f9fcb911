#include "app/shell/main/CommandBarLayout.h"

#include "platform/com/MvError.h"
#include "platform/xml/Xml.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaEnum>
#include <QStyle>
#include <QToolBar>

namespace {

// 53 is the "File not found" the old layout loader reported as well.
constexpr int kErrFileNotFound = 53;

[[noreturn]] void fail(int number, const QString& path, const QString& reason)
{
    throw MvError(
        number, QStringLiteral("SetUpCommandBars"),
        QStringLiteral("Could not load the command-bar layout \"%1\": %2").arg(path, reason));
}

QList<CommandBarLayout::Item> readItems(const pugi::xml_node& parent,
                                        const CommandBarLayout& layout, const QString& path)
{
    QList<CommandBarLayout::Item> items;
    for (pugi::xml_node n : parent.children()) {
        if (n.type() != pugi::node_element)
            continue;
        const QString tag = xml::name(n);
        CommandBarLayout::Item item;
        if (tag == QLatin1String("Control")) {
            bool ok = false;
            item.id = xml::attr(n, QStringLiteral("id")).toInt(&ok);
            if (!ok || !layout.commands.count(item.id))
                fail(kObjectErrorBase, path,
                     QStringLiteral("a control names the unknown command \"%1\"")
                         .arg(xml::attr(n, QStringLiteral("id"))));
        } else if (tag == QLatin1String("Separator")) {
            item.kind = CommandBarLayout::Item::Separator;
        } else if (tag == QLatin1String("Menu")) {
            item.kind = CommandBarLayout::Item::Submenu;
            item.caption = xml::attr(n, QStringLiteral("caption"));
            item.items =
                std::make_shared<QList<CommandBarLayout::Item>>(readItems(n, layout, path));
        } else {
            continue;
        }
        items.append(item);
    }
    return items;
}

QIcon standardIcon(const QString& name)
{
    if (name.isEmpty())
        return {};
    const QMetaEnum e = QMetaEnum::fromType<QStyle::StandardPixmap>();
    bool ok = false;
    const int value = e.keyToValue(name.toLatin1().constData(), &ok);
    if (!ok)
        return {};
    return QApplication::style()->standardIcon(static_cast<QStyle::StandardPixmap>(value));
}

void addItems(QWidget* target, const QList<CommandBarLayout::Item>& items,
              const std::map<int, QAction*>& actions)
{
    for (const auto& item : items) {
        switch (item.kind) {
        case CommandBarLayout::Item::Control:
            target->addAction(actions.at(item.id));
            break;
        case CommandBarLayout::Item::Separator: {
            auto* sep = new QAction(target);
            sep->setSeparator(true);
            target->addAction(sep);
            break;
        }
        case CommandBarLayout::Item::Submenu: {
            auto* menu = new QMenu(item.caption, target);
            addItems(menu, *item.items, actions);
            target->addAction(menu->menuAction());
            break;
        }
        }
    }
}

} // namespace

CommandBarLayout loadCommandBarLayout(const QString& path)
{
    if (!QFileInfo(path).isFile())
        fail(kErrFileNotFound, path, QStringLiteral("the file does not exist."));
    pugi::xml_document doc;
    QString error;
    if (!xml::loadFile(doc, path, &error, pugi::encoding_utf8))
        fail(kObjectErrorBase, path, error);
    const pugi::xml_node root = doc.child("CommandBars");
    if (!root)
        fail(kObjectErrorBase, path, QStringLiteral("no CommandBars element."));

    CommandBarLayout layout;
    for (pugi::xml_node c : root.child("Commands").children("Command")) {
        CommandBarLayout::Command cmd;
        bool ok = false;
        cmd.id = xml::attr(c, QStringLiteral("id")).toInt(&ok);
        if (!ok || cmd.id <= 0)
            fail(kObjectErrorBase, path,
                 QStringLiteral("a command has no valid id (\"%1\").")
                     .arg(xml::attr(c, QStringLiteral("id"))));
        cmd.caption = xml::attr(c, QStringLiteral("caption"));
        cmd.tooltip = xml::attr(c, QStringLiteral("tooltip"));
        cmd.shortcut = xml::attr(c, QStringLiteral("shortcut"));
        cmd.icon = xml::attr(c, QStringLiteral("icon"));
        if (!layout.commands.emplace(cmd.id, cmd).second)
            fail(kObjectErrorBase, path,
                 QStringLiteral("the command %1 is defined twice.").arg(cmd.id));
    }
    for (const auto& item : readItems(root.child("MenuBar"), layout, path)) {
        if (item.kind == CommandBarLayout::Item::Submenu)
            layout.menuBar.append(item);
    }
    for (pugi::xml_node b : root.children("ToolBar")) {
        CommandBarLayout::Bar bar;
        bar.name = xml::attr(b, QStringLiteral("name"));
        bar.caption = xml::attr(b, QStringLiteral("caption"));
        if (bar.name.isEmpty())
            fail(kObjectErrorBase, path, QStringLiteral("a tool bar has no name."));
        bar.items = readItems(b, layout, path);
        layout.toolBars.append(bar);
    }
    return layout;
}

std::map<int, QAction*> applyCommandBarLayout(QMainWindow* window, const CommandBarLayout& layout)
{
    std::map<int, QAction*> actions;
    for (const auto& [id, cmd] : layout.commands) {
        auto* a = new QAction(standardIcon(cmd.icon), cmd.caption, window);
        a->setObjectName(QStringLiteral("cmd%1").arg(id));
        a->setData(id);
        if (!cmd.tooltip.isEmpty())
            a->setToolTip(cmd.tooltip);
        if (!cmd.shortcut.isEmpty())
            a->setShortcut(QKeySequence(cmd.shortcut));
        actions.emplace(id, a);
    }
    QMenuBar* bar = window->menuBar();
    bar->clear();
    addItems(bar, layout.menuBar, actions);
    for (const auto& b : layout.toolBars) {
        auto* tb = new QToolBar(b.caption, window);
        tb->setObjectName(b.name);
        tb->setIconSize(QSize(24, 24));
        tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        addItems(tb, b.items, actions);
        window->addToolBar(tb);
    }
    return actions;
}
