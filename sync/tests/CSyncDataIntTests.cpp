#include "sync/CSyncDataInt.h"
#include "sync/mLanguage.h"
#include "sync/tests/SyncFixture.h"

#include "platform/com/ObjectRegistry.h"
#include "settings/CArdlow.h"
#include "ui/wexlan/MsgBoxServer.h"
#include "ui/wexlan/frmMsgBox.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {

// The progress window served in this process under a private name, so nothing shows on
// screen and tests in parallel do not share a window.
class CSyncDataIntTest : public SyncTest
{
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        name = dir.filePath("w");
        qputenv("WEXLAN_SERVER_NAME", name.toLocal8Bit());
        server = std::make_unique<MsgBoxServer>(name, 10);
        ASSERT_TRUE(server->listen());
    }
    void TearDown() override
    {
        server.reset();
        qunsetenv("WEXLAN_SERVER_NAME");
        SyncTest::TearDown();
    }
    QListWidget* lines() { return server->window()->findChild<QListWidget*>("lvMsgBox"); }
    QStringList texts()
    {
        QStringList out;
        for (int i = 0; i < lines()->count(); ++i)
            out << lines()->item(i)->text();
        return out;
    }
    int icon(int row) { return lines()->item(row)->data(Qt::UserRole).toInt(); }

    QString name;
    std::unique_ptr<MsgBoxServer> server;
};

} // namespace

TEST_F(CSyncDataIntTest, FullRunShowsTwelveLinesAllDone)
{
    auto s = CreateObject<CSyncDataInt>("Nuvrel.CSyncDataInt");
    s->setLanguage(LNG_ENGLISH);
    ASSERT_TRUE(s->SyncAllData(true));
    EXPECT_EQ(texts(),
              QStringList({"Downloading Data... 100%", "Application Settings", "Related Entities",
                           "Master Providers", "ICD9 Codes", "ADA Codes",
                           "Updating Database... 100%", "Application Settings", "Related Entities",
                           "Master Providers", "ICD9 Codes", "ADA Codes"}));
    for (int row : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11})
        EXPECT_EQ(icon(row), icqOK) << row;
    EXPECT_EQ(icon(0), icqNone);
    EXPECT_EQ(count("Codes_ICD9"), 12);
}

TEST_F(CSyncDataIntTest, PartRunShowsEightLines)
{
    CSyncDataInt s;
    ASSERT_TRUE(s.SyncAllData(false));
    EXPECT_EQ(lines()->count(), 8);
    EXPECT_FALSE(texts().contains("ICD9 Codes"));
    EXPECT_EQ(count("Codes_ICD9"), 0);
}

TEST_F(CSyncDataIntTest, AnErrorStopsItsLineAndGoesToTheDetails)
{
    ASSERT_TRUE(chsim->setFault(pagePath(), "500", 0, -1));
    CSyncDataInt s;
    EXPECT_FALSE(s.SyncAllData(false));
    EXPECT_EQ(icon(1), icqStop); // settings download
    EXPECT_EQ(icon(5), icqStop); // settings update
    const QString details = server->window()->detailsText();
    EXPECT_TRUE(details.contains("Error during Synchronization:\n")) << details.toStdString();
    EXPECT_TRUE(details.contains("Error Sending Syncrhonization Request"));
    // Every download failed alike: the failure is in the details once.
    EXPECT_EQ(details.count("Error Sending Syncrhonization Request"), 1) << details.toStdString();
    // No task is left waiting or running once the run has stopped.
    for (int row = 0; row < lines()->count(); ++row) {
        EXPECT_NE(icon(row), icqTime) << row;
        EXPECT_NE(icon(row), icqRun) << row;
    }
    EXPECT_FALSE(has("sLastSyncDate"));
}

TEST_F(CSyncDataIntTest, ClosingTheWindowCancels)
{
    QTimer closer;
    closer.setInterval(1);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* button = server->window()->findChild<QPushButton*>("btnClose");
        if (server->window()->isVisible() && lines()->count() >= 8 && button->isEnabled()) {
            closer.stop();
            button->click();
        }
    });
    closer.start();
    CSyncDataInt s;
    EXPECT_FALSE(s.SyncAllData(false));
    EXPECT_FALSE(has("sLastSyncDate"));
}

TEST_F(CSyncDataIntTest, Languages)
{
    EXPECT_EQ(mLanguage::GetText("UM", LNG_SPANISH), "Actualizando Base de datos... ");
    EXPECT_EQ(mLanguage::GetText("PC", LNG_ENGLISH), "ADA Codes");
    EXPECT_EQ(mLanguage::GetText("PC", 7), "");
    CSyncDataInt s;
    s.setLanguage(LNG_SPANISH);
    ASSERT_TRUE(s.SyncAllData(false));
    EXPECT_EQ(texts().value(0), "Descargando Datos... 100%");
    EXPECT_EQ(texts().value(3), "Maestro de Proveedores");
}
