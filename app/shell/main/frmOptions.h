#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTabWidget;
class frmOptTabIntchgNumbers;
class frmOptTabPrint;
class frmOptTabSendRecSync;
namespace app {
class AppContext;
}

// "Application Options": schedules, print options and the next numbers, on three pages.
// OK checks the two numbers first and stores nothing when either is refused.
class frmOptions : public QDialog
{
    Q_OBJECT
public:
    explicit frmOptions(app::AppContext& context, QWidget* parent = nullptr);

    QTabWidget* tabDetailOtherInfo = nullptr;
    frmOptTabSendRecSync* pageSync = nullptr;
    frmOptTabPrint* pagePrint = nullptr;
    frmOptTabIntchgNumbers* pageNumbers = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // Reads everything into the pages; errors go to the standard error box.
    void Form_Load();
    // True when the options were stored and the dialog closed.
    bool btnOk_Click();

    // The stored forms of the two numbers; empty text when the typed text is refused (a
    // claim number is digits only). MvError when an interchange number is beyond the
    // whole-number range.
    static QString normalisedInterchangeNumber(const QString& typed);
    static QString normalisedClaimNumber(const QString& typed);

private:
    void SetUpOptionTabs();
    bool numberInUse(const QString& column, const QString& value) const;
    // The counter's batch number, or the first after it that no batch has taken.
    QString nextFreeBatchNumber(const QString& next) const;

    app::AppContext& context_;
};
