#pragma once

#include "app/masterdata/members/PickerParts.h"

#include <QDialog>
#include <QString>

namespace app {
class AppContext;
}

class QLabel;
class QLineEdit;
class QPushButton;
namespace grid {
class DataGrid;
}

// "Referring Providers": the active referring providers, filtered as the user types.
// ProviderID "@" browses (Ok hidden, Cancel is "&Close"); any other text is the initial
// number filter, and a choice goes to the claim's referring-provider fields. One shared
// instance for the run.
class frmProviders : public QDialog, public members::SharedInstance<frmProviders>
{
    Q_OBJECT
public:
    explicit frmProviders(app::AppContext& context, QWidget* parent = nullptr);
    ~frmProviders() override;

    // The referring-provider editor's writes after a save, into the open list.
    static void writeSharedFilters(const QString& firstName, const QString& lastName);

    QString ProviderID;

    void showModal();
    bool isLoaded() const { return loaded_; }
    bool browseMode() const;

    void RefreshReferringProviderList();
    void ChooseReferringProvider();

    QLabel* lblMessage;
    QLineEdit* txtProviderETIN;
    QLineEdit* txtLastName;
    QLineEdit* txtFirstName;
    QPushButton* btnClearFields;
    grid::DataGrid* jsProviders;
    QPushButton* btnNew;
    QPushButton* btnEdit;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    app::AppContext& context_;
    void load();
    void numberChanged(const QString& text);
    void editProvider();
    void newProvider();
    void clearFields();
    QString currentProviderId() const;

    bool loaded_ = false;
    bool browse_ = false;
    bool chosen_ = false;
    int refreshes_ = 0;
};
