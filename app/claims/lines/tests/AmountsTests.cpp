/*
 * Checks how amounts are formatted, parsed and shown as currency, and how the amount boxes of the
 * claim tab react when the user leaves them. Money counts ten-thousandths in its raw value, so
 * 12.5 is 125000. The plain tests set the US locale themselves and put the C locale back at the
 * end, while the box tests get it from the LinesTest fixture and drive the tab through its
 * LostFocus handlers.
 */
#include "app/claims/lines/Amounts.h"
#include "app/claims/lines/tests/LinesFixture.h"

#include "app/claims/CurrentClaim.h"

#include <QLineEdit>
#include <QLocale>

using db::Money;

// Raw 23450 is 2.345 and becomes 2.35; its negative twin becomes -2.35, away from zero. Raw 5 is
// 0.0005, which vanishes at two decimals.
TEST(Amounts, FormatRoundsHalvesAwayAndGroups)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case
    {
        qint64 raw;
        int decimals;
        const char* text;
    } cases[] = {
        {12345000, 2, "1,234.50"},
        {23450, 2, "2.35"},
        {-23450, 2, "-2.35"},
        {0, 2, "0.00"},
        {5, 2, "0.00"},
        {550000, 0, "55"},
        {123456789, 4, "12,345.6789"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(claimlines::formatAmount(Money::fromRaw(c.raw), c.decimals), c.text) << c.raw;
    QLocale::setDefault(QLocale::c());
}

// Blanks around the number and group separators are accepted. Five decimals are refused, as the
// raw value has room for four. A minus sign parses; refusing it is left to the boxes.
TEST(Amounts, ParseTypedAmounts)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case
    {
        const char* text;
        bool valid;
        qint64 raw;
    } cases[] = {{"12.5", true, 125000}, {" 1,234.56 ", true, 12345600},
                 {"-3", true, -30000},   {"", false, 0},
                 {"abc", false, 0},      {"1.23456", false, 0},
                 {"0.1", true, 1000}};
    for (const auto& c : cases) {
        const auto m = claimlines::parseAmount(QString::fromLatin1(c.text));
        EXPECT_EQ(m.has_value(), c.valid) << c.text;
        if (m && c.valid) {
            EXPECT_EQ(m->raw(), c.raw) << c.text;
        }
    }
    QLocale::setDefault(QLocale::c());
}

TEST(Amounts, CurrencyTextUsesExactDigits)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(claimlines::currencyText(Money::fromRaw(550000), 2), "$55.00");
    EXPECT_EQ(claimlines::currencyText(Money::fromRaw(12345000), 3), "$1,234.500");
    QLocale::setDefault(QLocale::c());
}

class AmountBoxes : public LinesTest
{
};

TEST_F(AmountBoxes, AmountPaidChecks)
{
    // The balance is total plus other fee less paid: 100.00 + 5.00 - 12.50 gives the 92.50
    // expected further down.
    control<QLineEdit>(tab, "txtTotalCharge")->setText("100.00");
    control<QLineEdit>(tab, "txtOtherFee")->setText("5");

    clearMessages();
    control<QLineEdit>(tab, "txtAmountPaid")->setText("abc");
    tab->txtAmountPaid_LostFocus();
    EXPECT_EQ(messages(), QStringList{"Please type a valid number in this field."});
    EXPECT_EQ(control<QLineEdit>(tab, "txtAmountPaid")->text(), "0");

    clearMessages();
    control<QLineEdit>(tab, "txtAmountPaid")->setText("-4");
    // A text that no computation produces shows that a negative payment ends the handler before
    // the balance is rewritten.
    control<QLineEdit>(tab, "txtBalanceDue")->setText("unchanged");
    tab->txtAmountPaid_LostFocus();
    EXPECT_EQ(messages(), QStringList{"Please type a positive number in this field."});
    EXPECT_EQ(control<QLineEdit>(tab, "txtAmountPaid")->text(), "-4");
    EXPECT_EQ(control<QLineEdit>(tab, "txtBalanceDue")->text(), "unchanged");

    clearMessages();
    control<QLineEdit>(tab, "txtAmountPaid")->setText("12.5");
    tab->txtAmountPaid_LostFocus();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(control<QLineEdit>(tab, "txtAmountPaid")->text(), "12.50");
    EXPECT_EQ(control<QLineEdit>(tab, "txtOtherFee")->text(), "5.00");
    EXPECT_EQ(control<QLineEdit>(tab, "txtBalanceDue")->text(), "92.50");

    // Paid above the total and fees leaves a negative balance.
    control<QLineEdit>(tab, "txtAmountPaid")->setText("200");
    tab->txtAmountPaid_LostFocus();
    EXPECT_EQ(control<QLineEdit>(tab, "txtBalanceDue")->text(), "-95.00");
}

TEST_F(AmountBoxes, NegativeOtherFeeKeepsItsText)
{
    control<QLineEdit>(tab, "txtOtherFee")->setText("-1");
    tab->txtOtherFee_LostFocus();
    EXPECT_EQ(messages(), QStringList{"Please type a positive number in this field."});
    EXPECT_EQ(control<QLineEdit>(tab, "txtOtherFee")->text(), "-1");
}

TEST_F(AmountBoxes, TotalOfLinesHasNoBinaryFractions)
{
    // Ten lines of 0.10 add up to exactly 1.00, and a changed total recomputes the balance.
    for (int i = 1; i <= 10; ++i)
        addLine(claimId, i, "D0120", 1, 10);
    // The total still lacks the ten lines here, because SetUp loaded the claim before they were
    // stored. The 0.70 therefore depends on the reload recomputing the balance.
    control<QLineEdit>(tab, "txtAmountPaid")->setText("0.3");
    tab->LoadClaimLines();
    EXPECT_EQ(control<QLineEdit>(tab, "txtTotalCharge")->text(), "1.00");
    EXPECT_EQ(control<QLineEdit>(tab, "txtBalanceDue")->text(), "0.70");
}
