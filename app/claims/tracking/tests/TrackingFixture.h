#pragma once

#include "app/IMainWindow.h"
#include "app/shell/MessageBoxService.h"
#include "database/TestDatabase.h"
#include "platform/db/Connection.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The main window as the tracking view sees it: records view switches, pane texts and
// prints; SaveClaim runs what the test asks.
class FakeMainWindow : public app::IMainWindow
{
public:
    QWidget* widget() override { return nullptr; }
    bool PrepareForm() override { return true; }
    void SetItemType(qint32 type) override
    {
        switches.push_back(type);
        skipReloadAtSwitch.push_back(skipReload());
        CurItemType = type;
        if (onSetItemType)
            onSetItemType(type);
    }
    void StatesLookUp(QLineEdit*) override {}
    void MembersLookUp(qint32, const QString&) override {}
    void PickDate(QLineEdit*) override {}
    void NewBatch() override {}
    void NewClaim() override {}
    bool SaveClaim() override { return onSaveClaim ? onSaveClaim() : false; }
    void PrintClaim(qint32 claimId) override { prints.push_back(claimId); }
    bool Sync(bool, QWidget*) override { return true; }
    bool UpdChk(bool) override { return true; }
    void ShowInfoBar() override {}
    void GotoWebSite() override { ++websiteVisits; }
    void LogonToWebSite(const QString&, QWidget*) override {}
    void SetCommandEnabled(int, bool) override {}
    bool IsCommandEnabled(int) const override { return true; }
    void SetStatusPaneText(int pane, const QString& text) override { panes[pane] = text; }
    QString StatusPaneText(int pane) const override { return panes.value(pane); }
    int CurrentClaimTab() const override { return 0; }
    void SelectClaimTab(int) override {}
    QLabel* headerPicture() override { return nullptr; }
    QTextBrowser* infoBar() override { return nullptr; }

    static bool skipReload();

    std::vector<qint32> switches;
    std::vector<bool> skipReloadAtSwitch;
    std::vector<qint32> prints;
    QMap<int, QString> panes;
    int websiteVisits = 0;
    std::function<bool()> onSaveClaim;
    std::function<void(qint32)> onSetItemType;
};

// A fresh database, settings in a temporary folder, recorded boxes, a fake main window.
class TrackingTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    qint32 addBatch(const QString& number, const QString& status, const QString& report = {},
                    const QString& interchange = {});
    qint32 addClaim(qint32 batchId, const QString& number, const QString& status,
                    const QString& interchange = {}, qint64 totalCents = 0, qint32 payerId = 0);
    void addLine(qint32 claimId, int lineId);
    void addError(const QString& interchange, int code, const QVariant& reference,
                  const QString& message = QStringLiteral("msg"));
    QString claimStatus(qint32 claimId);
    QString batchStatus(qint32 batchId);
    qint64 count(const QString& sql, const QVariantList& params = {});

    QTemporaryDir dir;
    std::unique_ptr<database::TestDatabase> db;
    db::Connection conn;
    std::shared_ptr<msgbox::Recorder> boxes;
    FakeMainWindow main;
    QStringList errors; // standard error boxes: "source|description"
};
