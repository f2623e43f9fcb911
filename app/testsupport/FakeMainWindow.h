#pragma once

#include "app/IMainWindow.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace app {
struct CurrentClaim;
}

// The one test double of the main window: it records what the other windows ask of it
// and answers from its members; a test sets what it needs.
namespace testsupport {

class FakeMainWindow : public app::IMainWindow
{
public:
    // The look-ups asked for: what, the member type, the box's name or the member number.
    struct Call
    {
        QString what;
        qint32 type = 0;
        QString text;
    };
    std::vector<Call> calls;
    // View switches ("view 2"), saves ("save"), update checks ("update check 0") and the
    // info bar ("info bar"), in order.
    QStringList log;

    // The view switches and whether the claim view was to keep its tabs at each.
    std::vector<qint32> switches;
    std::vector<bool> skipReloadAtSwitch;
    // The claim whose blnSkipClaimReload a switch records; none records false.
    const app::CurrentClaim* claim = nullptr;
    std::vector<qint32> prints;
    QMap<int, bool> commands;
    QMap<int, QString> panes;
    int tab = 0;
    int saves = 0;
    int websiteVisits = 0;
    bool saveResult = false; // without onSaveClaim
    bool syncResult = true;
    bool updChkResult = true;
    std::function<bool()> onSaveClaim;
    std::function<void(qint32)> onSetItemType;

    // The window, its header picture and info bar, when a test builds them.
    QWidget* window = nullptr;
    QLabel* picture = nullptr;
    QTextBrowser* browser = nullptr;

    QWidget* widget() override { return window; }
    bool PrepareForm() override { return true; }
    void SetItemType(qint32 type) override;
    void StatesLookUp(QLineEdit* box) override;
    void MembersLookUp(qint32 memberType, const QString& memberNo) override
    {
        calls.push_back({QStringLiteral("MembersLookUp"), memberType, memberNo});
    }
    void PickDate(QLineEdit* box) override;
    void NewBatch() override {}
    void NewClaim() override {}
    bool SaveClaim() override;
    void PrintClaim(qint32 claimId) override { prints.push_back(claimId); }
    bool Sync(bool, QWidget*) override { return syncResult; }
    bool UpdChk(bool show) override
    {
        log << QStringLiteral("update check %1").arg(show);
        return updChkResult;
    }
    void ShowInfoBar() override { log << QStringLiteral("info bar"); }
    void GotoWebSite() override { ++websiteVisits; }
    void LogonToWebSite(const QString&, QWidget*) override {}
    void SetCommandEnabled(int id, bool enabled) override { commands[id] = enabled; }
    bool IsCommandEnabled(int id) const override { return commands.value(id, true); }
    void SetStatusPaneText(int pane, const QString& text) override { panes[pane] = text; }
    QString StatusPaneText(int pane) const override { return panes.value(pane); }
    int CurrentClaimTab() const override { return tab; }
    void SelectClaimTab(int index) override { tab = index; }
    QLabel* headerPicture() override { return picture; }
    QTextBrowser* infoBar() override { return browser; }
};

} // namespace testsupport
