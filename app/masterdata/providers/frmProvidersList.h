#pragma once

#include <QDialog>
#include <QtGlobal>

class QLabel;
class QPushButton;
namespace grid {
class DataGrid;
}

// "Billing and Rendering Providers": the active billing and rendering providers, and the
// way into the provider editor for a chosen or a new one. Close brings the claim's
// provider lists and the eligibility panel up to date.
namespace app {
class AppContext;
}

class frmProvidersList : public QDialog
{
    Q_OBJECT
public:
    explicit frmProvidersList(app::AppContext& context, QWidget* parent = nullptr);
    ~frmProvidersList() override;

    void showModal();
    void RefreshProviderList();

    QLabel* lblMessage;
    grid::DataGrid* jsProviders;
    QPushButton* btnNew;
    QPushButton* btnEdit;
    QPushButton* btnClose;

private:
    void editProvider();
    void newProvider();
    void openEditor(qint32 providerId);
    void closeClicked();

    app::AppContext& context_;
};
