#pragma once

#include "app/IMainWindow.h"
#include "app/claims/tabs/ClaimTabSet.h"
#include "app/claims/tabs/frmTabClaimInfo.h"
#include "app/claims/tabs/frmTabOtherInfo.h"
#include "app/claims/tabs/frmTabOtherPlans.h"
#include "app/shell/MessageBoxService.h"
#include "app/testsupport/FakeMainWindow.h"
#include "app/testsupport/TestContext.h"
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

using testsupport::FakeMainWindow;

// A service-line grid that the tabs reach as the claim detail tab's, for one scope.
class LinesGrid
{
public:
    LinesGrid(app::AppContext& context, grid::DataGrid* grid) : context_(context)
    {
        context_.serviceLines.grid = [grid] { return grid; };
    }
    ~LinesGrid() { context_.serviceLines.grid = nullptr; }
    LinesGrid(const LinesGrid&) = delete;
    LinesGrid& operator=(const LinesGrid&) = delete;

private:
    app::AppContext& context_;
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
    // The tabs the part's factories made, which its loaders work on.
    const claimtabs::ClaimTabSet& tabs() const { return *tabSet; }
    // The claim on the tabs has unsaved changes.
    bool changed() const { return context.claim.blnClaimChanged; }

    std::unique_ptr<database::TestDatabase> db;
    testsupport::TestContext context;
    std::shared_ptr<msgbox::Recorder>& boxes = context.boxes;
    std::vector<MvError> errors;
    FakeMainWindow& main = context.main;
    std::unique_ptr<frmTabClaimInfo> info;
    std::unique_ptr<frmTabOtherPlans> plans;
    std::unique_ptr<frmTabOtherInfo> other;
    const claimtabs::ClaimTabSet* tabSet = nullptr;
};
