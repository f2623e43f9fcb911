/*
 * Swaps the services the windows rely on for ones the test controls, and puts them back
 * afterwards. The dialog runner notes each window's name, calls the onShow entry for it if there
 * is one, and closes it, so a modal call returns at once.
 */
#include "app/masterdata/members/tests/MasterDataFixture.h"

#include "app/IMasterData.h"
#include "app/shell/mGlobals.h"
#include "platform/db/Connection.h"
#include "settings/CArdlow.h"

#include <QApplication>
#include <QDir>

void MasterDataTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("lib"));
    QDir().mkpath(dir.filePath("user"));
    CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
    boxes = std::make_shared<msgbox::Recorder>();
    msgbox::setService(boxes);
    db = std::make_unique<database::TestDatabase>();
    context.connection = std::make_unique<db::Connection>(db->connectionString());
    context.dialogs.set([this](QDialog& d) {
        shown << d.objectName();
        if (showWindows_)
            d.show();
        auto it = onShow.find(d.objectName());
        if (it != onShow.end())
            it->second(d);
        d.close();
    });
}

void MasterDataTest::TearDown()
{
    // Windows go first, while the message box recorder and the database are still there for
    // whatever their closing sets off.
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    QApplication::processEvents();
    context.dialogs.set(nullptr);
    context.masterData.claim = {};
    context.masterData.referringProviderSaved = nullptr;
    msgbox::setService(nullptr);
    // The connection is released before the database it is open on.
    context.connection.reset();
    db.reset();
    CArdlow::resetDefaultRoots();
}

void MasterDataTest::exec(const QString& sql, const QVariantList& params)
{
    context.connection->execute(sql, params);
}

QVariant MasterDataTest::scalar(const QString& sql, const QVariantList& params)
{
    return context.connection->scalar(sql, params);
}

QStringList MasterDataTest::boxTexts() const
{
    QStringList texts;
    for (const auto& b : boxes->boxes)
        texts << b.text;
    return texts;
}
