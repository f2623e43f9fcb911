#include "app/masterdata/members/tests/MembersFixture.h"

#include "app/IMasterData.h"
#include "app/shell/mGlobals.h"
#include "platform/db/Connection.h"
#include "settings/CArdlow.h"

#include <QApplication>
#include <QDir>

void MembersTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("lib"));
    QDir().mkpath(dir.filePath("user"));
    CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
    strAppVersion = QStringLiteral("1.0.0");
    boxes = std::make_shared<msgbox::Recorder>();
    msgbox::setService(boxes);
    db = std::make_unique<database::TestDatabase>();
    strConnectionString = db->connectionString();
    oConnection = std::make_unique<db::Connection>(strConnectionString);
    context.dialogs.set([this](QDialog& d) {
        shown << d.objectName();
        d.show();
        auto it = onShow.find(d.objectName());
        if (it != onShow.end())
            it->second(d);
        d.close();
    });
}

void MembersTest::TearDown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    QApplication::processEvents();
    context.dialogs.set(nullptr);
    context.masterData.claim = {};
    msgbox::setService(nullptr);
    oConnection.reset();
    db.reset();
    CArdlow::resetDefaultRoots();
}

void MembersTest::exec(const QString& sql, const QVariantList& params)
{
    oConnection->execute(sql, params);
}

QVariant MembersTest::scalar(const QString& sql, const QVariantList& params)
{
    return oConnection->scalar(sql, params);
}

void MembersTest::addPayers()
{
    const char* sql = "INSERT INTO Entities (EntityID, IdentifierCode, AccountName, Active) "
                      "VALUES (?, ?, ?, ?)";
    exec(sql, {10, "I", "ACME DENTAL", 1});
    exec(sql, {20, "I", "BETA CARE", 1});
    exec(sql, {30, "I", "ACORN PLAN", 1});
    exec(sql, {40, "I", "ZETA OLD", 0});
    exec(sql, {-5, "M", "PAPER PAYER", 1});
}

void MembersTest::addMember(int id, const QString& last, const QString& first, int payer,
                            const QString& memberNo, int subsId, bool active)
{
    exec("INSERT INTO Members (MemberID, SubsID, SubsIDPayerID, RelCond, EntityType, FirstName, "
         "LastName, MiddleName, BirthDate, Sex, AddressLine1, AddressLine2, City, State, ZipCode, "
         "Active) "
         "VALUES (?, ?, ?, ?, 1, ?, ?, '', '1980-01-01 00:00:00', 'M', '1 MAIN ST', '', 'AUSTIN', "
         "'TX', '78701', ?)",
         {id, subsId, payer, subsId == 0 ? "18" : "19", first, last, active ? 1 : 0});
    addNumber(id, payer, memberNo);
}

void MembersTest::addNumber(int memberId, int payer, const QString& memberNo)
{
    exec("INSERT INTO MemberNoXPayers (PayerID, MemberID, MemberNo, GroupNo, RecIndex, GroupName) "
         "VALUES (?, ?, ?, '', (SELECT COUNT(*) + 1 FROM MemberNoXPayers WHERE MemberID = ?), '')",
         {payer, memberId, memberNo, memberId});
}

QStringList MembersTest::boxTexts() const
{
    QStringList t;
    for (const auto& b : boxes->boxes)
        t << b.text;
    return t;
}
