#include "platform/grid/GridModel.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace grid;

namespace {

const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kDe(QLocale::German, QLocale::Germany);

// Amounts and numbers in the default locale; the default is put back after each test.
class GridLocaleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.setColumns({
            {.key = "Qty", .caption = "Qty", .kind = ColumnKind::Number, .decimals = 2},
            {.key = "Rate", .caption = "Rate", .kind = ColumnKind::Money},
            {.key = "Price", .caption = "Price", .kind = ColumnKind::Money, .decimals = 4},
            {.key = "Factor", .caption = "Factor", .kind = ColumnKind::Number},
        });
    }
    void TearDown() override { QLocale::setDefault(saved); }

    const QLocale saved;
    GridModel model;
};

} // namespace

TEST_F(GridLocaleTest, ShownAndEditedInTheRegionalForm)
{
    struct Case
    {
        const QLocale* locale;
        int column;
        QVariant stored;
        const char* shown;
        const char* edited;
    } cases[] = {
        {&kUs, 0, 1234.5, "1,234.50", "1234.50"},
        {&kDe, 0, 1234.5, "1.234,50", "1234,50"},
        {&kUs, 1, qint64(12345000), "1,234.50", "1234.50"},
        {&kDe, 1, qint64(12345000), "1.234,50", "1234,50"},
        {&kUs, 1, qint64(23450), "2.35", "2.35"}, // halves away from zero, no binary fraction
        {&kDe, 1, qint64(-23450), "-2,35", "-2,35"},
        {&kDe, 2, qint64(12345), "1,2345", "1,2345"},
        {&kUs, 3, 2.5, "2.5", "2.5"},
        {&kDe, 3, 2.5, "2,5", "2,5"},
        {&kDe, 3, qlonglong(12345), "12345", "12345"}, // keys are not grouped
    };
    for (const auto& c : cases) {
        QLocale::setDefault(*c.locale);
        QVariantList row{QVariant(), QVariant(), QVariant(), QVariant()};
        row[c.column] = c.stored;
        model.setRows({row});
        const QString where = c.locale->name() + " " + c.stored.toString();
        EXPECT_EQ(model.text(0, c.column), c.shown) << where.toStdString();
        EXPECT_EQ(model.data(model.index(0, c.column), Qt::EditRole).toString(), c.edited)
            << where.toStdString();
    }
}

TEST_F(GridLocaleTest, TypedTextInTheRegionalOrThePlainForm)
{
    struct Case
    {
        const QLocale* locale;
        int column;
        const char* typed;
        QVariant stored;
    } cases[] = {
        {&kUs, 1, "12.5", qint64(125000)},
        {&kUs, 1, "1,234.56", qint64(12345600)},
        {&kUs, 1, "12,50", "12,50"}, // not a grouping: kept for the check to judge
        {&kDe, 1, "12,50", qint64(125000)},
        {&kDe, 1, "1.234,56", qint64(12345600)},
        {&kDe, 1, "-0,25", qint64(-2500)},
        {&kDe, 1, "12.50", qint64(125000)},   // plain: cannot be a grouping
        {&kDe, 1, "1.234", qint64(12340000)}, // a grouping: the regional reading wins
        {&kDe, 1, "1,23456", "1,23456"},      // more decimals than currency holds
        {&kDe, 2, "0,0001", qint64(1)},
        {&kUs, 0, "3", qlonglong(3)},
        {&kUs, 0, "2.5", 2.5},
        {&kUs, 0, "1,234", qlonglong(1234)},
        {&kDe, 0, "2,5", 2.5},
        {&kDe, 0, "1.234", qlonglong(1234)},
        {&kDe, 0, "1.234,5", 1234.5},
        {&kDe, 0, "2.5", 2.5},
        {&kDe, 0, "abc", "abc"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(*c.locale);
        model.setRows({{QVariant(), QVariant(), QVariant(), QVariant()}});
        const std::string where = (c.locale->name() + " " + c.typed).toStdString();
        EXPECT_TRUE(
            model.setData(model.index(0, c.column), QString::fromUtf8(c.typed), Qt::EditRole))
            << where;
        EXPECT_EQ(model.value(0, c.column), c.stored) << where;
    }
}

TEST_F(GridLocaleTest, EditedTextReadsBackAsStored)
{
    struct Case
    {
        const QLocale* locale;
        int column;
        QVariant stored;
    } cases[] = {
        {&kUs, 2, qint64(12345678)},
        {&kDe, 2, qint64(12345678)},
        {&kDe, 2, qint64(-10)},
        {&kDe, 0, 1234.5},
        {&kDe, 3, 0.125},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(*c.locale);
        QVariantList row{QVariant(), QVariant(), QVariant(), QVariant()};
        row[c.column] = c.stored;
        model.setRows({row});
        const QString edited = model.data(model.index(0, c.column), Qt::EditRole).toString();
        model.setRows({{QVariant(), QVariant(), QVariant(), QVariant()}});
        EXPECT_TRUE(model.setData(model.index(0, c.column), edited, Qt::EditRole));
        EXPECT_EQ(model.value(0, c.column).toDouble(), c.stored.toDouble())
            << (c.locale->name() + " " + edited).toStdString();
    }
}
