#include "platform/com/MvError.h"
#include "platform/print/ClaimFormData.h"
#include "platform/print/ClaimFormLayout.h"
#include "platform/print/tests/PrintFixture.h"

#include <QFile>

using print::ClaimFormLayout;

namespace {

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

int errorOf(const QString& path)
{
    try {
        ClaimFormLayout::load(path);
    } catch (const MvError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST_F(PrintTest, DeliveredLayoutsShareOneFieldMap)
{
    const ClaimFormLayout data = ClaimFormLayout::load(layoutPath("PrintBlnkADA.dll"));
    const ClaimFormLayout form = ClaimFormLayout::load(layoutPath("PrintFrmADA.dll"));
    EXPECT_FALSE(data.wholeForm());
    EXPECT_TRUE(data.artwork().empty());
    EXPECT_TRUE(form.wholeForm());
    EXPECT_FALSE(form.artwork().empty());
    EXPECT_EQ(form.origin(), QPointF(0.24, 0.49));
    ASSERT_EQ(form.fields().size(), data.fields().size());
    for (size_t i = 0; i < data.fields().size(); ++i) {
        EXPECT_EQ(form.fields()[i].box, data.fields()[i].box);
        EXPECT_EQ(form.fields()[i].rect, data.fields()[i].rect);
    }
    EXPECT_EQ(data.lines().rows, 10);
    EXPECT_EQ(form.lines().columns.size(), data.lines().columns.size());
    // Every data field lies on the form's Letter page at the default margins.
    const QRectF page(QPointF(0, 0), data.pageSize());
    for (const auto& f : data.fields())
        EXPECT_TRUE(page.contains(f.rect.translated(0.24, 0.49))) << f.box.toStdString();
}

TEST_F(PrintTest, LayoutErrors)
{
    writeFile(dir.filePath("notalayout.dll"), "MZ\x90\x00binary");
    writeFile(dir.filePath("other.xml"), "<report/>");
    writeFile(dir.filePath("escape.dll"),
              "<claimform kind=\"form\"><fields src=\"../PrintBlnkADA.dll\"/></claimform>");
    writeFile(dir.filePath("orphan.dll"),
              "<claimform kind=\"form\"><fields src=\"gone.dll\"/></claimform>");
    const struct
    {
        const char* file;
        int number;
    } cases[] = {
        {"missing.dll", print::kComponentMissing},
        {"orphan.dll", print::kComponentMissing}, // the data layout it names is missing
        {"notalayout.dll", kObjectErrorBase + 1},
        {"other.xml", kObjectErrorBase + 1},
        {"escape.dll", kObjectErrorBase + 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(dir.filePath(c.file)), c.number) << c.file;
    EXPECT_EQ(errorOf(QString()), kObjectErrorBase + 1); // a print type without a layout
}

TEST_F(PrintTest, ToothChartCells)
{
    const ClaimFormLayout data = ClaimFormLayout::load(layoutPath("PrintBlnkADA.dll"));
    ASSERT_EQ(data.toothCharts().size(), 2u);
    const auto& permanent = data.toothCharts()[0];
    const auto& primary = data.toothCharts()[1];
    // Upper row 1..16 left to right, lower row 32..17.
    EXPECT_EQ(permanent.cellOf(0).topLeft(), permanent.origin);
    EXPECT_DOUBLE_EQ(permanent.cellOf(31).y(), permanent.origin.y() + permanent.cellSize.height());
    EXPECT_DOUBLE_EQ(permanent.cellOf(31).x(), permanent.origin.x());
    EXPECT_DOUBLE_EQ(permanent.cellOf(16).x(),
                     permanent.origin.x() + 15 * permanent.cellSize.width());
    EXPECT_FALSE(permanent.cellOf(32).isValid());
    EXPECT_FALSE(permanent.cellOf(-1).isValid());
    // A..J above, T..K below.
    EXPECT_DOUBLE_EQ(primary.cellOf(19).x(), primary.origin.x()); // T
    EXPECT_DOUBLE_EQ(primary.cellOf(9).x(), primary.origin.x() + 9 * primary.cellSize.width());
    EXPECT_FALSE(primary.cellOf(20).isValid());
}

TEST_F(PrintTest, ClaimValues)
{
    const qint32 id = addClaim(2);
    const print::ClaimFormData data = print::readClaimFormData(*connection, id);
    const struct
    {
        const char* name;
        const char* value;
    } cases[] = {
        {"PayerName", "PAPER DENTAL MUTUAL"},
        {"PayerCityStateZip", "SPRINGFIELD, IL 62701"},
        {"InsuredName", "DOE, JOHN Q"},
        {"InsuredBirthDate", "04/02/1970"},
        {"InsuredMemberNo", "PD100200"},
        {"InsuredGroupNo", "GRP-7"},
        {"PatientName", "DOE, JANE"},
        {"PatientSex", "F"},
        {"PatientRelationship", "Dependent"},
        {"PatientAccount", "0000000042"},
        {"SecondaryPayerName", "SECOND PLAN CO"},
        {"SecondaryInsuredName", "ROE, MARY"},
        {"SecondaryInsuredMemberNo", "SP-55"},
        {"OtherCoverage", "1"},
        {"BillingName", "BRIGHT SMILES DENTAL"},
        {"BillingNPI", "1234567893"},
        {"BillingTIN", "371234567"},
        {"RenderingName", "MOLAR, CLARA"},
        {"RenderingTaxonomy", "1223G0001X"},
        {"ClaimTotal", "170.00"},
        {"ActualServices", "1"},
        {"Predetermination", "0"},
        {"OrthTreatment", "0"},
        {"OrthApplianceDatePlaced", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data.values.value(c.name), QString::fromUtf8(c.value)) << c.name;
    ASSERT_EQ(data.lines.size(), 2u);
    EXPECT_EQ(data.lines[1].value("ServiceDate"), "12/02/2026");
    EXPECT_EQ(data.lines[1].value("Description"), "PROPHYLAXIS - ADULT");
    EXPECT_EQ(data.lines[1].value("ToothSurface"), "MO");
    EXPECT_EQ(data.lines[1].value("ToothSystem"), "JP");
    EXPECT_EQ(data.lines[1].value("Fee"), "85.00");
    EXPECT_EQ(data.lines[1].value("Quantity"), "1");
}

TEST_F(PrintTest, MissingRowsLeaveTextsEmptyAndAMissingClaimIsAnError)
{
    const qint32 id = addClaim(1);
    connection->execute("DELETE FROM Members");
    connection->execute("DELETE FROM PayerInfo");
    connection->execute("UPDATE ClaimsDetails SET Replacement = 'R', "
                        "PriorPlacementDate = '03/04/2019' WHERE ClaimID = ?",
                        {id});
    const print::ClaimFormData data = print::readClaimFormData(*connection, id);
    EXPECT_EQ(data.values.value("PatientName"), "");
    EXPECT_EQ(data.values.value("PayerName"), "");
    EXPECT_EQ(data.values.value("Prosthesis"), "Yes");
    EXPECT_EQ(data.values.value("PriorPlacementDate"), "03/04/2019");
    EXPECT_THROW(print::readClaimFormData(*connection, id + 100), MvError);
}
