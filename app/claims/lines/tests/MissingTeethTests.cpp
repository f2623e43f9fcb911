#include "app/claims/lines/mMissingTeeth.h"
#include "app/claims/lines/tests/LinesFixture.h"

#include "app/claims/CurrentClaim.h"

#include <QCheckBox>

TEST(MissingTeeth, IndexesToListAndBack)
{
    struct Case
    {
        QList<int> indexes;
        const char* list;
    } cases[] = {{{}, ""}, {{0, 15, 31}, "0,15,31"}, {{31, 0}, "0,31"}, {{7}, "7"}};
    for (const auto& c : cases) {
        EXPECT_EQ(mMissingTeeth::indexesToList(c.indexes), c.list);
        QList<int> sorted = c.indexes;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(mMissingTeeth::listToIndexes(QString::fromLatin1(c.list), 32), sorted) << c.list;
    }
}

TEST(MissingTeeth, StoredListsFromElsewhereNeverFail)
{
    // Out of range, not a number, blanks and repeats: what names a box is kept.
    EXPECT_EQ(mMissingTeeth::listToIndexes(" 3, x,40,-1,3,,19", 20), (QList<int>{3, 19}));
}

class MissingTeethBoxes : public LinesTest
{
};

TEST_F(MissingTeethBoxes, BoxesToListAndBack)
{
    EXPECT_EQ(tab->PermanentMissingTeeth(), "");
    control<QCheckBox>(tab, "chkPermanentMissingTeeth(0)")->setChecked(true);
    control<QCheckBox>(tab, "chkPermanentMissingTeeth(15)")->setChecked(true);
    control<QCheckBox>(tab, "chkPermanentMissingTeeth(31)")->setChecked(true);
    control<QCheckBox>(tab, "chkPrimaryMissingTeeth(0)")->setChecked(true);
    control<QCheckBox>(tab, "chkPrimaryMissingTeeth(19)")->setChecked(true);
    EXPECT_EQ(tab->PermanentMissingTeeth(), "0,15,31");
    EXPECT_EQ(tab->PrimaryMissingTeeth(), "0,19");
    EXPECT_EQ(control<QCheckBox>(tab, "chkPermanentMissingTeeth(31)")->text(), "32.");
    EXPECT_EQ(control<QCheckBox>(tab, "chkPrimaryMissingTeeth(19)")->text(), "T.");

    tab->SetPermanentMissingTeeth("4,8");
    tab->SetPrimaryMissingTeeth("");
    EXPECT_EQ(tab->PermanentMissingTeeth(), "4,8");
    EXPECT_TRUE(control<QCheckBox>(tab, "chkPermanentMissingTeeth(4)")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(tab, "chkPermanentMissingTeeth(0)")->isChecked());
    EXPECT_EQ(tab->PrimaryMissingTeeth(), "");
}

TEST_F(MissingTeethBoxes, TickingMarksTheClaimChangedUnlessLoading)
{
    auto& claim = context.claim;
    {
        app::FlagScope loading(claim.blnLoading, true);
        tab->SetPermanentMissingTeeth("1");
    }
    EXPECT_FALSE(claim.blnClaimChanged);
    control<QCheckBox>(tab, "chkPrimaryMissingTeeth(3)")->setChecked(true);
    EXPECT_TRUE(claim.blnClaimChanged);
}
