#pragma once

#include "app/masterdata/fixedwidth/FileWindowParts.h"
#include "app/masterdata/fixedwidth/FixedWidthImport.h"

#include <QDialog>
#include <QUrl>

#include <functional>

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class ucSearchCombo;

// "Load Procedure Rates From File": a rate file loaded into the fee schedule for the
// chosen payer and plan, with its progress, its summary and its error file. During a
// load Close becomes Cancel, which takes the whole load back.
class frmLoadRates : public QDialog, private fixedwidth::ImportProgress
{
    Q_OBJECT
public:
    explicit frmLoadRates(QWidget* parent = nullptr);
    ~frmLoadRates() override;

    void showModal();
    void FillPayerCombo();
    void FillPlanCombo(qint32 payer); // 0 as the window loads

    // Run after each finished load (the rates window refreshes its grid).
    std::function<void()> onLoaded;
    // Opens the error file; the desktop's viewer unless a test replaces it.
    std::function<bool(const QUrl&)> openDocument;
    // Picks the rate file; the open-file dialog unless a test replaces it.
    std::function<QString()> pickFile;

    ucSearchCombo* cmbPayers;
    ucSearchCombo* cmbPlans;
    QLineEdit* txtFileName;
    QToolButton* imgFileLookUp;
    QCheckBox* chkDeleteBeforeLoad;
    QLabel* lblProcessing;
    QProgressBar* pbBulkLoad;
    QPushButton* btnLoad;
    QPushButton* btnViewErrors;
    QPushButton* btnClose;

    // The last load's state.
    QString strFileName;
    QString strErrorFile;
    QString strPayerID;
    QString strPlanID;
    fixedwidth::ImportCounts counts;

    bool isLoading() const { return loading_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void fileLookUp();
    void load();
    void viewErrors();
    void closeClicked();
    bool step(qint32 record, qint32 total) override;

    bool loading_ = false;
    bool cancelRequested_ = false;
    fixedwidth::ProgressPainter painter_;
};
