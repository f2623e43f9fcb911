#pragma once

#include "app/IMainWindow.h"
#include "app/shell/MessageBoxService.h"
#include "database/TestDatabase.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// The main window as the claim store sees it: records view switches, tab choices and
// the command states; SaveClaim runs what the test asks.
class FakeMainWindow : public app::IMainWindow
{
public:
    QWidget* widget() override { return nullptr; }
    bool PrepareForm() override { return true; }
    void SetItemType(qint32 type) override
    {
        switches.push_back(type);
        CurItemType = type;
        if (onSetItemType)
            onSetItemType(type);
    }
    void StatesLookUp(QLineEdit*) override {}
    void MembersLookUp(qint32, const QString&) override {}
    void PickDate(QLineEdit*) override {}
    void NewBatch() override {}
    void NewClaim() override {}
    bool SaveClaim() override
    {
        ++saves;
        return onSaveClaim ? onSaveClaim() : false;
    }
    void PrintClaim(qint32) override {}
    bool Sync(bool, QWidget*) override { return true; }
    bool UpdChk(bool) override { return true; }
    void ShowInfoBar() override {}
    void GotoWebSite() override {}
    void LogonToWebSite(const QString&, QWidget*) override {}
    void SetCommandEnabled(int id, bool enabled) override { commands[id] = enabled; }
    bool IsCommandEnabled(int id) const override { return commands.value(id, true); }
    void SetStatusPaneText(int, const QString&) override {}
    QString StatusPaneText(int) const override { return {}; }
    int CurrentClaimTab() const override { return tab; }
    void SelectClaimTab(int index) override { tab = index; }
    QLabel* headerPicture() override { return nullptr; }
    QTextBrowser* infoBar() override { return nullptr; }

    std::vector<qint32> switches;
    QMap<int, bool> commands;
    int tab = 0;
    int saves = 0;
    std::function<bool()> onSaveClaim;
    std::function<void(qint32)> onSetItemType;
};

// A fresh database on the shared connection, settings in a temporary folder, recorded
// boxes and a fake main window signed in as "Anna".
class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    qint32 addBatch(const QString& number, const QString& status,
                    const QString& statusDate = QString(), const QString& interchange = QString());
    qint32 addClaim(qint32 batchId, const QString& number, const QString& status);
    QString claimStatus(qint32 claimId);
    QString batchStatus(qint32 batchId);
    void setSetting(const QString& key, const QString& value);
    QString setting(const QString& key);
    // Texts of the recorded boxes.
    QStringList boxTexts() const;

    QTemporaryDir dir;
    std::unique_ptr<database::TestDatabase> db;
    std::shared_ptr<msgbox::Recorder> boxes;
    FakeMainWindow main;
};
