#include "ui/zentiq/ucSearchCombo.h"

#include "platform/com/HandlerGuard.h"
#include "platform/db/Connection.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A payer table as the hosts query it: names in mixed case, one inactive row, one null name.
struct SearchCombo : ::testing::Test
{
    QTemporaryDir dir;
    QString connectionString;
    std::unique_ptr<ucSearchCombo> combo;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("MarvossEDIDB.mdb");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        connectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Password=;Data Source=" + path +
                           ";Persist Security Info=True";
        db::Connection c(connectionString);
        c.execute("CREATE TABLE Entities (EntityID INTEGER PRIMARY KEY, "
                  "AccountName TEXT COLLATE NOCASE, Active INTEGER)");
        const struct
        {
            int id;
            const char* name;
            int active;
        } rows[] = {{17, "Annapolis Dental", 1},    {3, "bravo Mutual", 1},
                    {5, "JOANNE Care", 1},          {8, "Zed Plan", 1},
                    {9, "Hidden Anna", 0},          {11, nullptr, 1},
                    {12, "50% Cover", 1},           {13, "O'Brien Dental", 1},
                    {14, "Mary's [Prime] Plan", 1}, {15, "A_B Care", 1}};
        for (const auto& r : rows)
            c.execute("INSERT INTO Entities VALUES (?, ?, ?)",
                      {r.id, r.name ? QVariant(QString(r.name)) : QVariant(), r.active});
        combo = std::make_unique<ucSearchCombo>();
        combo->resize(200, 21);
    }

    void configure()
    {
        combo->setDataValue("0");
        combo->setDefaultText("<SELECT PAYER>");
        combo->setComboNameField("AccountName");
        combo->setComboSQL("SELECT EntityID, AccountName FROM Entities WHERE Active <> 0");
        combo->setConnectionString(connectionString);
        combo->setDropHeight("1500");
    }

    QListWidget* list() const { return combo->findChild<QListWidget*>("cmbDrop"); }
    QLineEdit* text() const { return combo->findChild<QLineEdit*>("txtKeyLog"); }
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i)
            out << list()->item(i)->text();
        return out;
    }
    void type(const QString& s)
    {
        text()->clear();
        QTest::keyClicks(text(), s);
    }
};

const QStringList kAll = {"<SELECT PAYER>",      "50% Cover",      "A_B Care",
                          "Annapolis Dental",    "bravo Mutual",   "JOANNE Care",
                          "Mary's [Prime] Plan", "O'Brien Dental", "Zed Plan"};

} // namespace

TEST_F(SearchCombo, FillShowsDefaultAndAllRowsInNameOrder)
{
    configure();
    QSignalSpy change(combo.get(), &ucSearchCombo::Change);
    combo->FillData();
    EXPECT_EQ(rows(), kAll);
    EXPECT_EQ(text()->text(), "<SELECT PAYER>");
    EXPECT_EQ(combo->DataValue(), "0");
    EXPECT_EQ(change.count(), 0);
}

TEST_F(SearchCombo, TypingNarrowsByContainsIgnoringCase)
{
    configure();
    combo->FillData();
    const struct
    {
        const char* typed;
        QStringList shown;
    } cases[] = {
        {"ann", {"<SELECT PAYER>", "Annapolis Dental", "JOANNE Care"}},
        {"AN'N", {"<SELECT PAYER>"}}, // the apostrophe is looked for too
        {"o'brien", {"<SELECT PAYER>", "O'Brien Dental"}},
        {"MARY'S", {"<SELECT PAYER>", "Mary's [Prime] Plan"}},
        {"[prime]", {"<SELECT PAYER>", "Mary's [Prime] Plan"}},
        {"%", {"<SELECT PAYER>", "50% Cover"}}, // no wildcard
        {"_", {"<SELECT PAYER>", "A_B Care"}},
        {"a_b", {"<SELECT PAYER>", "A_B Care"}},
        {"'; DROP TABLE Entities; --", {"<SELECT PAYER>"}},
        {"", kAll},
    };
    for (const auto& c : cases) {
        type(c.typed);
        EXPECT_EQ(rows(), c.shown) << c.typed;
        EXPECT_EQ(combo->DataValue(), "0") << c.typed;
    }
    EXPECT_TRUE(combo->isDroppedDown());
}

TEST_F(SearchCombo, TypedTextIsBoundWhenItOpensTheRows)
{
    QSignalSpy change(combo.get(), &ucSearchCombo::Change);
    for (const char* typed : {"'; DROP TABLE Entities; --", "x'y'z", "__", "\\"}) {
        // Typing before any fill opens the rows with the typed text as the pattern.
        combo = std::make_unique<ucSearchCombo>();
        configure();
        combo->setDataText(typed);
        EXPECT_EQ(rows(), QStringList{"<SELECT PAYER>"}) << typed;
    }
    combo = std::make_unique<ucSearchCombo>();
    configure();
    combo->setDataText("cover");
    EXPECT_EQ(rows(), (QStringList{"<SELECT PAYER>", "50% Cover"}));
    db::Connection c(connectionString);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Entities").toInt(), 10);
}

TEST_F(SearchCombo, DataValueBeforeAndAfterConnectionString)
{
    combo->setDefaultText("<SELECT PAYER>");
    combo->setComboNameField("AccountName");
    combo->setComboSQL("SELECT EntityID, AccountName FROM Entities WHERE Active <> 0");
    combo->setDataValue("17"); // no connection yet: only stored
    EXPECT_EQ(combo->DataValue(), "0");
    EXPECT_EQ(text()->text(), "");
    combo->setDataValue("abc"); // not a number, but nothing is read yet
    EXPECT_EQ(combo->DataValue(), "0");

    combo->setConnectionString(connectionString);
    combo->FillData();
    QSignalSpy change(combo.get(), &ucSearchCombo::Change);
    const struct
    {
        const char* written;
        const char* read;
        const char* shown;
    } cases[] = {
        {"17", "17", "Annapolis Dental"},
        {"3", "3", "bravo Mutual"},
        {"99", "0", "<SELECT PAYER>"}, // no such key: the first row stays
        {"0", "0", "<SELECT PAYER>"},
    };
    for (const auto& c : cases) {
        combo->setDataValue(c.written);
        EXPECT_EQ(combo->DataValue(), c.read) << c.written;
        EXPECT_EQ(text()->text(), c.shown) << c.written;
        EXPECT_EQ(rows(), kAll) << c.written; // never narrowed
    }
    EXPECT_EQ(change.count(), 0);

    combo->setDataValue("5");
    EXPECT_THROW(combo->setDataValue("abc"), MvError);
    EXPECT_EQ(combo->DataValue(), "5"); // a bad key changes nothing
}

TEST_F(SearchCombo, ChangeOnlyOnUserPick)
{
    configure();
    combo->FillData();
    QSignalSpy change(combo.get(), &ucSearchCombo::Change);
    QSignalSpy notInList(combo.get(), &ucSearchCombo::NotInList);

    // Enter after typing a full name chooses nothing.
    type("Zed Plan");
    QTest::keyClick(text(), Qt::Key_Return);
    EXPECT_EQ(change.count(), 0);
    ASSERT_EQ(notInList.count(), 1);
    EXPECT_EQ(notInList.at(0).at(0).toString(), "Zed Plan");
    EXPECT_EQ(combo->DataValue(), "0");

    // Down arrow into the list, Enter on the second row.
    type("");
    QTest::keyClick(text(), Qt::Key_Down);
    EXPECT_TRUE(combo->isDroppedDown());
    list()->setCurrentRow(1);
    QString valueInHandler;
    QObject::connect(combo.get(), &ucSearchCombo::Change,
                     [&] { valueInHandler = combo->DataValue(); });
    QTest::keyClick(list(), Qt::Key_Return);
    ASSERT_EQ(change.count(), 1);
    EXPECT_EQ(combo->DataValue(), "12");
    EXPECT_EQ(valueInHandler, "12");
    EXPECT_EQ(text()->text(), "50% Cover");
    EXPECT_FALSE(combo->isDroppedDown());

    // A mouse press on the first row puts DefaultText back.
    QTest::mouseClick(combo->findChild<QToolButton*>("btnDrop"), Qt::LeftButton);
    const QRect first = list()->visualItemRect(list()->item(0));
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(change.count(), 2);
    EXPECT_EQ(text()->text(), "<SELECT PAYER>");
    EXPECT_EQ(combo->DataValue(), "0");
    EXPECT_EQ(rows(), kAll);
}

TEST_F(SearchCombo, DropButtonTogglesListAndHeight)
{
    configure();
    combo->FillData();
    auto* button = combo->findChild<QToolButton*>("btnDrop");
    const int closed = combo->height();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(combo->isDroppedDown());
    EXPECT_EQ(combo->height(), closed + 1500 / 15);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(combo->isDroppedDown());
    EXPECT_EQ(combo->height(), closed);
}

TEST_F(SearchCombo, QueryFailureReachesTheHost)
{
    configure();
    combo->setComboNameField("NoSuchColumn");
    EXPECT_THROW(combo->FillData(), MvError);

    // While typing the error goes to the error box instead of escaping the event.
    int boxes = 0;
    setErrorBoxHandler([&](QWidget*, const MvError&) { ++boxes; });
    QTest::keyClicks(text(), "x");
    setErrorBoxHandler(nullptr);
    EXPECT_EQ(boxes, 1);
    // The host's own write of the text gets the error itself.
    EXPECT_THROW(combo->setDataText("y"), MvError);
}

TEST_F(SearchCombo, TabTakesTheOneRowTheTypingLeaves)
{
    configure();
    combo->FillData();
    QSignalSpy change(combo.get(), &ucSearchCombo::Change);

    // Two rows left: Tab takes neither and closes the list.
    type("ann");
    QTest::keyClick(text(), Qt::Key_Tab);
    EXPECT_EQ(change.count(), 0);
    EXPECT_EQ(combo->DataValue(), "0");
    EXPECT_FALSE(combo->isDroppedDown());

    // One row left: Tab takes it, as picking it would.
    type("zed");
    ASSERT_EQ(rows(), QStringList({"<SELECT PAYER>", "Zed Plan"}));
    QTest::keyClick(text(), Qt::Key_Tab);
    ASSERT_EQ(change.count(), 1);
    EXPECT_EQ(combo->DataValue(), "8");
    EXPECT_EQ(text()->text(), "Zed Plan");
    EXPECT_FALSE(combo->isDroppedDown());
}
