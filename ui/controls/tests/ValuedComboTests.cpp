#include "ui/controls/ucValuedCombo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The sex list of the editors: a placeholder valued "", two codes, and a second "0".
struct ValuedCombo : ::testing::Test
{
    ucValuedCombo combo;
    void SetUp() override
    {
        combo.AddItem("", "<SEX>");
        combo.AddItem("0", "Zero first");
        combo.AddItem(0, "Zero second");
        combo.AddItem("F", "Female");
    }
};

} // namespace

TEST_F(ValuedCombo, BuiltListHasNoChoiceAndRaisesNothing)
{
    QSignalSpy spy(&combo, &ucValuedCombo::ValueChanged);
    ucValuedCombo fresh;
    fresh.AddItem("M", "Male");
    EXPECT_FALSE(fresh.Value().has_value());
    EXPECT_EQ(fresh.ValueText(), "");
    EXPECT_EQ(fresh.Text(), "");
    EXPECT_FALSE(combo.Value().has_value());
    combo.Clear();
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(ValuedCombo, WritesChooseByTextAndAlwaysRaise)
{
    QSignalSpy spy(&combo, &ucValuedCombo::ValueChanged);
    struct Case
    {
        QString written;
        std::optional<QString> value;
        QString text;
    } cases[] = {
        {"0", QString("0"), "Zero first"}, // two rows valued 0: the first wins
        {"", QString(""), "<SEX>"},        // the placeholder is a value, not "nothing"
        {"X", std::nullopt, ""},           // no such row clears the choice
        {"F", QString("F"), "Female"},
        {"F", QString("F"), "Female"}, // the same value again still raises
    };
    int expected = 0;
    for (const auto& c : cases) {
        combo.setValue(c.written);
        ++expected;
        EXPECT_EQ(combo.Value(), c.value) << c.written.toStdString();
        EXPECT_EQ(combo.Text(), c.text) << c.written.toStdString();
        ASSERT_EQ(spy.count(), expected);
        EXPECT_EQ(spy.last().at(0).toString(), c.value.value_or("")) << c.written.toStdString();
    }
    combo.setValue(0);
    EXPECT_EQ(combo.Text(), "Zero first");
}

TEST_F(ValuedCombo, HandlerSeesNewRow)
{
    QString seenText;
    QObject::connect(&combo, &ucValuedCombo::ValueChanged,
                     [&](const QString&) { seenText = combo.Text(); });
    combo.setValue("F");
    EXPECT_EQ(seenText, "Female");
}

TEST_F(ValuedCombo, UserPickOfRowWithSameValueRaises)
{
    combo.setValue("0");
    QSignalSpy spy(&combo, &ucValuedCombo::ValueChanged);
    QTest::keyClick(combo.comboBox(), Qt::Key_Down);
    EXPECT_EQ(combo.Text(), "Zero second");
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.last().at(0).toString(), "0");
}

TEST_F(ValuedCombo, LockedRefusesUserButTakesCode)
{
    combo.setLocked(true);
    combo.setValue("0");
    QSignalSpy spy(&combo, &ucValuedCombo::ValueChanged);
    QTest::keyClick(combo.comboBox(), Qt::Key_Down);
    EXPECT_EQ(combo.Text(), "Zero first");
    EXPECT_EQ(spy.count(), 0);
    combo.setValue("F");
    EXPECT_EQ(combo.Value(), QString("F"));
    EXPECT_EQ(spy.count(), 1);
}

// However narrow the box, its list opens wide enough to read every entry; a refill
// measures again.
TEST_F(ValuedCombo, TheListOpensWideEnoughForItsLongestEntry)
{
    combo.setFixedWidth(60);
    const QString longest = "NORTHWIND DENTAL PLAN - NWD-PPO PREFERRED";
    combo.AddItem("7", longest);
    QAbstractItemView* list = combo.comboBox()->view();
    EXPECT_GT(list->minimumWidth(), combo.comboBox()->fontMetrics().horizontalAdvance(longest));
    combo.Clear();
    combo.AddItem("1", "A");
    EXPECT_LT(list->minimumWidth(), combo.comboBox()->fontMetrics().horizontalAdvance(longest));
}
