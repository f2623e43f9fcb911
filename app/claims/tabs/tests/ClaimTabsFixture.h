#pragma once

#include "app/IMainWindow.h"
#include "app/claims/tabs/frmTabClaimInfo.h"
#include "app/claims/tabs/frmTabOtherInfo.h"
#include "app/claims/tabs/frmTabOtherPlans.h"
#include "app/shell/MessageBoxService.h"
#include "database/TestDatabase.h"
#include "platform/com/MvError.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']';
}

class QLineEdit;
class ucValuedCombo;

// A main window that only records the look-ups the tabs ask for.
class FakeMainWindow : public app::IMainWindow
{
public:
    struct Call
    {
        QString what;
        qint32 type = 0;
        QString text;
    };
    std::vector<Call> calls;

    QWidget* widget() override { return nullptr; }
    bool PrepareForm() override { return true; }
    void SetItemType(qint32) override {}
    void StatesLookUp(QLineEdit* box) override;
    void MembersLookUp(qint32 memberType, const QString& memberNo) override
    {
        calls.push_back({"MembersLookUp", memberType, memberNo});
    }
    void PickDate(QLineEdit* box) override;
    void NewBatch() override {}
    void NewClaim() override {}
    bool SaveClaim() override { return false; }
    void PrintClaim(qint32) override {}
    bool Sync(bool, QWidget*) override { return false; }
    bool UpdChk(bool) override { return false; }
    void ShowInfoBar() override {}
    void GotoWebSite() override {}
    void LogonToWebSite(const QString&, QWidget*) override {}
    void SetCommandEnabled(int, bool) override {}
    bool IsCommandEnabled(int) const override { return true; }
    void SetStatusPaneText(int, const QString&) override {}
    QString StatusPaneText(int) const override { return {}; }
    int CurrentClaimTab() const override { return 0; }
    void SelectClaimTab(int) override {}
    QLabel* headerPicture() override { return nullptr; }
    QTextBrowser* infoBar() override { return nullptr; }
};

// A fresh database with providers, plans, members and code rows, the three claim tabs
// and recorders for every box.
//
// Billing providers: 1 "ALPHA DENTAL" (plans 10 "PLAN B" payer 100, 11 "PLAN A" payer 200,
// 12 "PLAN C" paper payer -5), 2 "BETA DENTAL" (plan 20 "OTHER PLAN" payer 100), 5 inactive.
// Rendering providers: 3 "RENDER ONE" (plans 30, 31 at payer 100), 4 "RENDER TWO" (plan 40
// at payer 100). Referring provider 6 (ETIN "REF123"). Members: 1 JOHN DOE (numbers
// "INS001" at 100, "INS001B" at 200), 2 JANE DOE (number "PAT002" at 100, no birth date,
// no sex, RelCond "01").
class ClaimTabsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const QString& sql, const QVariantList& params = {});
    // Fills every list as the main window's preparation does.
    void loadLookups();
    // A claim as loaded: billing 1, primary plan 10, insured 1 (also the patient).
    void loadClaimWithInsured();

    // The values and texts of a valued combo's rows.
    static QStringList values(const ucValuedCombo* combo);
    static QStringList texts(const ucValuedCombo* combo);

    std::unique_ptr<database::TestDatabase> db;
    std::shared_ptr<msgbox::Recorder> boxes;
    std::vector<MvError> errors;
    FakeMainWindow main;
    std::unique_ptr<frmTabClaimInfo> info;
    std::unique_ptr<frmTabOtherPlans> plans;
    std::unique_ptr<frmTabOtherInfo> other;
};
