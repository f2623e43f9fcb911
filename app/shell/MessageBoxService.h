#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

// Every message box and modal question of the program goes through one service, so that
// tests replace it and nothing blocks. Styles and answers keep the familiar values.
class QMessageBox;

namespace msgbox {

enum Style : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

enum Answer : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7
};

class Service
{
public:
    virtual ~Service() = default;
    // Shows a modal box and returns the answer.
    virtual int show(QWidget* parent, const QString& text, int style, const QString& title) = 0;
};

// The service in use; a QMessageBox unless replaced. nullptr restores the default.
void setService(std::shared_ptr<Service> service);
Service& service();

// A box titled with the program's box title unless a title is given.
int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = QString(),
           QWidget* parent = nullptr);

// A box at least as wide as its title, so that the title bar shows the whole title.
void widenForTitle(QMessageBox& box);

// Texts laid out with tabs (label, tabs, value) as a table whose columns line up in any
// font: the cells of a line are its pieces between runs of tabs; a line without a tab
// spans the whole width. A text without tabs comes back unchanged.
QString tabbedAsTable(const QString& text);

// Records every box and answers from a script (then with `fallback`): for tests.

class Recorder : public Service
{
public:
    struct Box
    {
        QString text;
        int style;
        QString title;
    };
    std::vector<Box> boxes;
    std::vector<int> answers;
    int fallback = vbOK;
    std::function<void(const Box&)> onShow;

    int show(QWidget* parent, const QString& text, int style, const QString& title) override;
};

} // namespace msgbox
