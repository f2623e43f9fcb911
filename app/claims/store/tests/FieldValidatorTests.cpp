/*
 * Exercises the form validators from the bottom up, first the character, NPI, date and number
 * rules on plain strings, then FieldReason, which joins them into one verdict per field, and last
 * ValidateTextField on real Qt boxes. The string tests run tables of input and expected result,
 * and a failing row prints its text. The box tests stand on the StoreTest fixture and read back
 * what it recorded: message boxes, view switches and the chosen tab. Tests that change the default
 * locale put the old one back before they end.
 */
#include "app/claims/CurrentClaim.h"
#include "app/claims/store/mFieldValidators.h"
#include "app/claims/store/tests/StoreFixture.h"

#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

using namespace mFormValidation;

TEST(AllowedChars, Table)
{
    struct Case
    {
        const char* text;
        bool ok;
    } cases[] = {
        {"", true},           {"O BRIEN, JR. (2ND) =/.:;-_+%$@", true},
        {"50%", true},    // a single percent sign
        {"A%3cB", true},  // lower-case forms are not refused
        {"A--B", false},  // double hyphen
        {"A%3CB", false}, // encoded "<"
        {"%2D%2D", false},    {"X%7EY", false},
        {"O'BRIEN", true},    // names keep their apostrophe; every value is bound
        {"O%27BRIEN", false}, // an encoded apostrophe is still refused
        {"A&B", false},       {"A\"B", false},
        {"A#B", false},       {"[X]", false},
        {"{X}", false},       {"A\tB", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasOnlyAllowedChars(QString::fromUtf8(c.text)), c.ok) << c.text;
    EXPECT_FALSE(HasOnlyAllowedChars(QStringLiteral("JOS\u00c9"))); // accented letter
    EXPECT_FALSE(HasOnlyAllowedChars(QStringLiteral("A\u20acB")));  // outside the code page
}

// The last digit must bring the Luhn sum to a multiple of ten, counted with the prefix 80840 in
// front. For 123456789 the other digits give 67, so 3 makes 70 and passes, while 0 or 1 in its
// place fails. The ten-digit and the prefixed form therefore share one check digit.
TEST(NpiCheck, KnownNumbers)
{
    struct Case
    {
        const char* npi;
        bool valid;
    } cases[] = {
        {"1234567893", true},      // check digit 3
        {"808401234567893", true}, // the same with its card-issuer prefix
        {"1234567890", false},      {"1234567891", false},
        {"12345 67893", true},   // one blank removed
        {"1234-567893", true},   // one hyphen removed
        {"12 34 567893", false}, // only the first blank goes
        {"-1234567893", false},  // a leading hyphen stays
        {"123456789", false},    // nine digits
        {"12345678931", false},  // eleven
        {"12345678A3", false},      {"", false},
        {"808401234567890", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidNPI(QString::fromLatin1(c.npi)), c.valid) << c.npi;
}

TEST(DateFromMdy, CalendarArithmeticWhateverTheLocale)
{
    struct Case
    {
        const char* text;
        // A null QDate is the expected result for text that cannot be read. Two null dates compare
        // equal, so these rows need no separate check.
        QDate date;
    } cases[] = {
        {"", QDate()},
        {"01/15/1999", QDate(1999, 1, 15)}, // before 2004 by going back
        {"1/5/2004", QDate(2004, 1, 5)},
        {"12/31/2026", QDate(2026, 12, 31)},
        {"02/30/2005", QDate(2005, 3, 2)}, // runs into the next month
        {"13/01/2005", QDate(2006, 1, 1)}, // month 13 is January of the next year
        {"02/29/2024", QDate(2024, 2, 29)},
        {"hello", QDate()},
        {"01-15-1999", QDate()},
    };
    // A default-constructed QLocale takes the current default, so this has to be read before the
    // loop replaces it.
    const QLocale saved;
    // These regions differ in day and month order and in separators. Each row must give the same
    // date under all four, so 1/5/2004 stays January 5 under en_GB too.
    for (const char* name : {"en_US", "de_DE", "en_GB", "ja_JP"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        for (const auto& c : cases)
            EXPECT_EQ(DateFromMDY(QString::fromLatin1(c.text)), c.date) << name << " " << c.text;
    }
    // The default locale belongs to the whole process. Without this line, tests that run later
    // would start under ja_JP.
    QLocale::setDefault(saved);
}

// Both readings of a dot are covered under de_DE: in 7.5 it is the decimal point, in 1.234,5 it
// separates thousands and the comma starts the decimals. Currency signs are accepted before or
// after the amount.
TEST(NumberText, RegionalAndPlainFormsAsTheAmountsReadThem)
{
    struct Case
    {
        const char* locale;
        const char* text;
        bool number;
        // Text that is no number yields 0, the same value a typed 0 would have, so IsNumberText is
        // needed to tell them apart.
        double value;
    } cases[] = {
        {"de_DE", "7,5", true, 7.5},        {"de_DE", "7.5", true, 7.5},
        {"de_DE", "1.234,5", true, 1234.5}, {"de_DE", "12,50 \u20ac", true, 12.5},
        {"en_US", "7.5", true, 7.5},        {"en_US", "1,234.5", true, 1234.5},
        {"en_US", "$12.50", true, 12.5},    {"en_US", "1e3", true, 1000},
        {"en_US", "abc", false, 0},         {"en_US", "", false, 0},
    };
    const QLocale saved;
    for (const auto& c : cases) {
        // Neither function takes a locale argument, so the default has to be set before both
        // calls.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        // The euro sign does not exist in Latin-1, so this table is decoded as UTF-8.
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(IsNumberText(text), c.number) << c.locale << " " << c.text;
        EXPECT_DOUBLE_EQ(NumberFromText(text), c.value) << c.locale << " " << c.text;
    }
    QLocale::setDefault(saved);
}

// An empty reason means the field passes. Dates are stricter here than in DateFromMDY: 02/30/2005
// is refused and not carried over to March 2.
TEST(FieldReasonTable, EveryKind)
{
    struct Case
    {
        const char* text;
        int kind, maxLength;
        bool required;
        const char* reason;
        const char* after; // the text written back
    } cases[] = {
        {"   ", kText, 10, true, "is required.", ""},
        {"", kText, 10, false, "", ""},
        {"  ABC  ", kText, 3, true, "", "ABC"}, // length counted after trimming
        {"ABCD", kText, 3, true, "maximun length exceed: 3", "ABCD"},
        {"O'BRIEN", kText, 20, true, "", "O'BRIEN"},
        {"A--B", kText, 20, true, "invalid characters were found. Refused: \"--\".", "A--B"},
        {"X%3CY", kText, 20, true, "invalid characters were found. Refused: \"%3C\".", "X%3CY"},
        {"A#B", kText, 20, true, "invalid characters were found. Refused: \"#\".", "A#B"},
        {"A\nB", kText, 20, true, "invalid characters were found. Refused: a line break.", "A\nB"},
        {"x%3cy", kText, 20, true, "", "x%3cy"},
        {"12.50", kNumber, 10, true, "", "12.50"},
        {"-3", kNumber, 10, true, "", "-3"},
        {"1,234.5", kNumber, 10, true, "", "1,234.5"},
        {"$12", kNumber, 10, true, "", "$12"},
        {"1e3", kNumber, 10, true, "", "1e3"},
        {"12A", kNumber, 10, true, "invalid number.", "12A"},
        {"nan", kNumber, 10, true, "invalid number.", "nan"},
        {"01/05/2004", kDate, 10, true, "", "01/05/2004"},
        {"1/05/2004", kDate, 10, true, "", "01/05/2004"}, // one digit is read as meant
        {"01/5/2004", kDate, 10, true, "", "01/05/2004"},
        {"3/15/1975", kDate, 10, true, "", "03/15/1975"},
        {"01/05/04", kDate, 10, true, "invalid date year. Please use four (4) digits.", "01/05/04"},
        {"02/30/2005", kDate, 10, true, "invalid date.", "02/30/2005"},
        {"25/12/2005", kDate, 10, true, "invalid date.", "25/12/2005"}, // day first
        {"tomorrow", kDate, 10, true, "invalid date.", "tomorrow"},
        {"anything", 7, 10, true, "", "anything"}, // other kinds: presence and length
    };
    for (const auto& c : cases) {
        // FieldReason changes its argument, so each row gets its own writable copy. The text is
        // trimmed even when the check fails, and a valid date is padded, as 3/15/1975 becomes
        // 03/15/1975.
        QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(FieldReason(text, c.kind, c.maxLength, c.required), QString::fromLatin1(c.reason))
            << c.text;
        EXPECT_EQ(text, QString::fromLatin1(c.after)) << c.text;
    }
}

// Adds nothing to StoreTest; it only gives the box tests a suite name of their own.
class TextFieldBoxTest : public StoreTest
{
};

TEST_F(TextFieldBoxTest, FailingBoxWarnsFocusesAndSelects)
{
    QWidget page;
    // The box hangs under a page with a claim tab's object name, and the test expects the failure
    // to bring up the claim form.
    page.setObjectName("frmTabOtherInfo");
    auto* box = new QLineEdit(&page);
    page.show();
    box->setText("  12A  ");
    // Starting in another view makes the switch to the claim form visible in main.switches.
    main.CurItemType = app::kViewTracking;
    bool skipDuringSwitch = false;
    // The flag is set only while the view switches and is cleared again before ValidateTextField
    // returns, so it has to be sampled from inside the switch.
    main.onSetItemType = [&](qint32) { skipDuringSwitch = context.claim.blnSkipClaimReload; };

    EXPECT_FALSE(ValidateTextField(box, "Amount Paid", kNumber, 10, true, 2, &context.claim));

    // ASSERT stops the test here if no box was recorded, because the next lines index element 0.
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, "Field: Amount Paid, invalid number.");
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbExclamation);
    // The trimmed text goes back into the box although the check failed, and the selection then
    // covers all of it.
    EXPECT_EQ(box->text(), "12A");
    EXPECT_EQ(box->selectedText(), "12A");
    EXPECT_EQ(main.switches, std::vector<qint32>{app::kViewClaimForm});
    EXPECT_TRUE(skipDuringSwitch);
    EXPECT_FALSE(context.claim.blnSkipClaimReload);
    EXPECT_EQ(main.tab, 2);
}

TEST_F(TextFieldBoxTest, PassingBoxIsRewrittenWithoutAWord)
{
    QLineEdit box;
    box.setText(" O'BRIEN ");
    // With -1 as the tab and no claim passed, the call still checks and rewrites the box.
    EXPECT_TRUE(ValidateTextField(&box, "Name", kText, 20, true, -1));
    EXPECT_EQ(box.text(), "O'BRIEN");
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_TRUE(main.switches.empty()); // outside the claim tabs nothing switches
}

TEST_F(TextFieldBoxTest, RemarksBoxTakesTheSameChecks)
{
    QPlainTextEdit box;
    box.setPlainText("A--B");
    // The field is not required, but text that is present still goes through the character check.
    EXPECT_FALSE(ValidateTextField(&box, "Remarks", kText, 80, false, 2, &context.claim));
    EXPECT_EQ(boxTexts(),
              QStringList{"Field: Remarks, invalid characters were found. Refused: \"--\"."});
}
