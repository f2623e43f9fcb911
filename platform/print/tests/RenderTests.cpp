// Claims rendered to PDF and read back with pdftotext: every text lands in the box the
// layout names for it.
#include "platform/print/ClaimFormData.h"
#include "platform/print/ClaimFormLayout.h"
#include "platform/print/tests/PrintFixture.h"

#include <QRegularExpression>

using print::ClaimFormLayout;

namespace {

const QPointF kDefaultOrigin(0.24, 0.49);

QStringList split(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The words of a field's expected text are the words inside its rectangle.
void expectBox(const PdfPage& page, const ClaimFormLayout& layout, const QString& box,
               const QString& expected, QPointF origin, int which = 0)
{
    const print::Field* field = nullptr;
    int seen = 0;
    for (const auto& f : layout.fields())
        if (f.box == box && seen++ == which)
            field = &f;
    ASSERT_NE(field, nullptr) << box.toStdString();
    EXPECT_EQ(wordsIn(page, field->rect.translated(origin)), split(expected))
        << "box " << box.toStdString();
}

void expectLine(const PdfPage& page, const ClaimFormLayout& layout, int row,
                const QStringList& columnsAndTexts, QPointF origin)
{
    for (int i = 0; i + 1 < columnsAndTexts.size(); i += 2) {
        const print::Field* column = layout.column(columnsAndTexts[i]);
        ASSERT_NE(column, nullptr);
        const QRectF r = column->rect.translated(
            origin + QPointF(0, layout.lines().top + row * layout.lines().rowHeight));
        EXPECT_EQ(wordsIn(page, r), split(columnsAndTexts[i + 1]))
            << "row " << row << " box " << columnsAndTexts[i].toStdString();
    }
}

// Every word of the page moved by exactly `by` inches against `base`.
void expectMoved(const PdfPage& base, const PdfPage& moved, QPointF by)
{
    ASSERT_EQ(base.size(), moved.size());
    ASSERT_FALSE(base.empty());
    for (size_t i = 0; i < base.size(); ++i) {
        EXPECT_EQ(moved[i].text, base[i].text);
        EXPECT_NEAR(moved[i].box.x() - base[i].box.x(), by.x() * 72, 0.05)
            << base[i].text.toStdString();
        EXPECT_NEAR(moved[i].box.y() - base[i].box.y(), by.y() * 72, 0.05)
            << base[i].text.toStdString();
    }
}

} // namespace

TEST_F(PrintTest, OneLineClaimSitsInItsBoxes)
{
    const ClaimFormLayout layout = ClaimFormLayout::load(layoutPath("PrintBlnkADA.dll"));
    const auto pages = readPdf(renderPdf(layout, addClaim(1), kDefaultOrigin));
    ASSERT_EQ(pages.size(), 1u);
    const PdfPage& p = pages[0];
    const struct
    {
        const char* box;
        const char* text;
        int which;
    } cases[] = {
        {"1", "X", 0}, // statement of actual services
        {"2", "PA-31", 0},
        {"3", "PAPER DENTAL MUTUAL 12 HARBOR ROAD SPRINGFIELD, IL 62701", 0},
        {"4", "X", 0},
        {"5", "ROE, MARY", 0},
        {"8", "SP-55", 0},
        {"11", "SECOND PLAN CO PO BOX 9 DOVER, DE 19901", 0},
        {"12", "DOE, JOHN Q 9 ELM STREET SPRINGFIELD, IL 62702", 0},
        {"13", "04/02/1970", 0},
        {"14", "X", 0}, // M
        {"15", "PD100200", 0},
        {"16", "GRP-7", 0},
        {"18", "X", 2}, // dependent child
        {"20", "DOE, JANE 9 ELM STREET SPRINGFIELD, IL 62702", 0},
        {"21", "08/30/2012", 0},
        {"22", "X", 1}, // F
        {"23", "0000000042", 0},
        {"32", "85.00", 0},
        {"31a", "0.00", 0},
        {"35", "RECALL VISIT", 0},
        {"38", "11", 0},
        {"40", "X", 0}, // no orthodontics
        {"48", "BRIGHT SMILES DENTAL 400 MAIN STREET SPRINGFIELD, IL 62704", 0},
        {"49", "1234567893", 0},
        {"51", "371234567", 0},
        {"52a", "B-77", 0},
        {"53", "MOLAR, CLARA", 0},
        {"54", "1987654321", 0},
        {"56a", "1223G0001X", 0},
        {"58", "R-12", 0},
    };
    for (const auto& c : cases)
        expectBox(p, layout, c.box, c.text, kDefaultOrigin, c.which);
    // The marks of the other choices stay empty.
    expectBox(p, layout, "1", "", kDefaultOrigin, 1);
    expectBox(p, layout, "14", "", kDefaultOrigin, 1);
    expectBox(p, layout, "18", "", kDefaultOrigin, 0);
    expectLine(p, layout, 0,
               {"24", "12/01/2026", "26", "JP", "27", "1", "28", "MO", "29", "D0120", "29b", "1",
                "30", "PERIODIC ORAL EVALUATION", "31", "85.00"},
               kDefaultOrigin);
    expectLine(p, layout, 1, {"24", "", "29", "", "31", ""}, kDefaultOrigin);
    // Missing teeth 1 and 32, primary T: an X in each of those cells.
    const auto& permanent = layout.toothCharts()[0];
    const auto& primary = layout.toothCharts()[1];
    for (const QRectF& cell : {permanent.cellOf(0), permanent.cellOf(31), primary.cellOf(19)})
        EXPECT_EQ(wordsIn(p, cell.translated(kDefaultOrigin)), QStringList{"X"});
    EXPECT_TRUE(wordsIn(p, permanent.cellOf(1).translated(kDefaultOrigin)).isEmpty());
    // The preprinted form gets data only: no caption of the form.
    for (const PdfWord& w : p)
        EXPECT_NE(w.text, "Predetermination/Preauthorization");
}

TEST_F(PrintTest, OtherPlanRelationshipComesFromTheMembers)
{
    const qint32 id = addClaim(1);
    auto& c = *connection;
    const struct
    {
        const char* name;
        qint64 secondaryInsured;
        const char* patientSubscriber; // "SubsID, RelCond" of the patient
        const char* expected;
    } cases[] = {
        {"the patient herself", 2, "0, ''", "Self"},
        {"the primary insured", 1, "0, ''", "Dependent"},
        {"the patient's recorded subscriber", 4, "4, '01'", "Spouse"},
        {"someone the records do not link", 4, "1, '19'", ""},
    };
    for (const auto& k : cases) {
        c.execute("UPDATE Claims SET SecondaryInsuredID = ? WHERE ClaimID = ?",
                  {k.secondaryInsured, id});
        c.execute(QStringLiteral("UPDATE Members SET SubsID = %1 WHERE MemberID = 2")
                      .arg(QString::fromLatin1(k.patientSubscriber).replace(", ", ", RelCond = ")));
        EXPECT_EQ(print::readClaimFormData(c, id).values.value("SecondaryRelationship"),
                  QString::fromLatin1(k.expected))
            << k.name;
    }
    c.execute("UPDATE Claims SET SecondaryPayerID = 0, SecondaryInsuredID = 2 WHERE ClaimID = ?",
              {id});
    EXPECT_EQ(print::readClaimFormData(c, id).values.value("SecondaryRelationship"), "");

    // The mark sits in box 10's own choice.
    c.execute("UPDATE Claims SET SecondaryPayerID = 11, SecondaryInsuredID = 4 WHERE ClaimID = ?",
              {id});
    c.execute("UPDATE Members SET SubsID = 4, RelCond = '19' WHERE MemberID = 2");
    const ClaimFormLayout layout = ClaimFormLayout::load(layoutPath("PrintBlnkADA.dll"));
    const auto pages = readPdf(renderPdf(layout, id, kDefaultOrigin));
    ASSERT_EQ(pages.size(), 1u);
    for (int which = 0; which < 4; ++which)
        expectBox(pages[0], layout, "10", which == 2 ? "X" : "", kDefaultOrigin, which);
}

TEST_F(PrintTest, TwelveLinesContinueOnASecondFormWithTheTotalOnTheLast)
{
    const ClaimFormLayout layout = ClaimFormLayout::load(layoutPath("PrintBlnkADA.dll"));
    const auto pages = readPdf(renderPdf(layout, addClaim(12), kDefaultOrigin));
    ASSERT_EQ(pages.size(), 2u);
    for (int row = 0; row < 10; ++row)
        expectLine(pages[0], layout, row,
                   {"24", QStringLiteral("12/%1/2026").arg(row + 1, 2, 10, QLatin1Char('0')), "27",
                    QString::number(row + 1), "31", "85.00"},
                   kDefaultOrigin);
    expectLine(pages[1], layout, 0, {"24", "12/11/2026", "27", "11", "29", "D0120"},
               kDefaultOrigin);
    expectLine(pages[1], layout, 1, {"24", "12/12/2026", "27", "12", "29", "D1110"},
               kDefaultOrigin);
    expectLine(pages[1], layout, 2, {"24", "", "27", "", "31", ""}, kDefaultOrigin);
    for (size_t page = 0; page < 2; ++page) {
        // The header repeats.
        expectBox(pages[page], layout, "20", "DOE, JANE 9 ELM STREET SPRINGFIELD, IL 62702",
                  kDefaultOrigin);
        expectBox(pages[page], layout, "48",
                  "BRIGHT SMILES DENTAL 400 MAIN STREET SPRINGFIELD, IL 62704", kDefaultOrigin);
        expectBox(pages[page], layout, "", QStringLiteral("Form %1 of 2").arg(page + 1),
                  kDefaultOrigin);
    }
    expectBox(pages[0], layout, "32", "", kDefaultOrigin);
    expectBox(pages[1], layout, "32", "1020.00", kDefaultOrigin);
}

TEST_F(PrintTest, MarginsMoveEveryTextOfThePreprintedFormByExactlyTheirAmount)
{
    const ClaimFormLayout layout = ClaimFormLayout::load(layoutPath("PrintBlnkADA.dll"));
    const qint32 id = addClaim(3);
    const auto base = readPdf(renderPdf(layout, id, QPointF(0, 0), "base.pdf"));
    const auto moved = readPdf(renderPdf(layout, id, QPointF(0.31, 0.5), "moved.pdf"));
    ASSERT_EQ(base.size(), 1u);
    ASSERT_EQ(moved.size(), 1u);
    expectMoved(base[0], moved[0], QPointF(0.31, 0.5));
}

TEST_F(PrintTest, WholeFormDrawsTheBoxesAndPlacesTheDataAsThePreprintedForm)
{
    const ClaimFormLayout data = ClaimFormLayout::load(layoutPath("PrintBlnkADA.dll"));
    const ClaimFormLayout form = ClaimFormLayout::load(layoutPath("PrintFrmADA.dll"));
    const qint32 id = addClaim(1);
    const auto pages = readPdf(renderPdf(form, id, form.origin()));
    ASSERT_EQ(pages.size(), 1u);
    const PdfPage& p = pages[0];
    QStringList all;
    for (const PdfWord& w : p)
        all << w.text;
    const QString text = all.join(' ');
    for (const char* caption :
         {"Dental Claim Form", "HEADER INFORMATION", "RECORD OF SERVICES PROVIDED",
          "3. Company/Plan Name, Address, City, State, Zip Code", "33. Missing Teeth Information",
          "49. NPI", "54. NPI", "29b. Qty.", "45. Treatment Resulting from"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(caption))) << caption;
    expectBox(p, form, "3", "PAPER DENTAL MUTUAL 12 HARBOR ROAD SPRINGFIELD, IL 62701",
              form.origin());
    expectBox(p, form, "23", "0000000042", form.origin());
    expectLine(p, form, 0, {"29", "D0120", "31", "85.00"}, form.origin());
    // The same data words as the preprinted form at the default margins, at the same places.
    const auto preprinted = readPdf(renderPdf(data, id, kDefaultOrigin, "data.pdf"));
    ASSERT_EQ(preprinted.size(), 1u);
    for (const PdfWord& w : preprinted[0]) {
        const bool found = std::any_of(p.begin(), p.end(), [&](const PdfWord& f) {
            return f.text == w.text && std::abs(f.box.x() - w.box.x()) < 0.05 &&
                   std::abs(f.box.y() - w.box.y()) < 0.05;
        });
        EXPECT_TRUE(found) << w.text.toStdString();
    }
}

TEST_F(PrintTest, EveryCopyIsPrinted)
{
    const ClaimFormLayout layout = ClaimFormLayout::load(layoutPath("PrintBlnkADA.dll"));
    const auto pages = readPdf(renderPdf(layout, addClaim(11), kDefaultOrigin, "copies.pdf", 2));
    ASSERT_EQ(pages.size(), 4u);
    expectLine(pages[2], layout, 0, {"24", "12/01/2026"}, kDefaultOrigin);
    expectLine(pages[3], layout, 0, {"24", "12/11/2026"}, kDefaultOrigin);
}
