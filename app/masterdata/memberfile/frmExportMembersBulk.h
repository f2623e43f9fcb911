#pragma once

#include "app/masterdata/fixedwidth/FileWindowParts.h"
#include "app/masterdata/fixedwidth/FixedWidthImport.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class ucSearchCombo;

// "Export bulk members file": every member number of the chosen payer, or of all payers,
// written as member records. The buttons and the close box wait while it writes.
class frmExportMembersBulk : public QDialog, private fixedwidth::ImportProgress
{
    Q_OBJECT
public:
    explicit frmExportMembersBulk(QWidget* parent = nullptr);
    ~frmExportMembersBulk() override;

    void showModal();
    void FillPayerCombo();

    // Picks the file to write; the save-file dialog unless a test replaces it.
    std::function<QString()> pickFile;

    QGroupBox* fraLoadMembersBulk;
    ucSearchCombo* cmbPayer;
    QLineEdit* txtFileName;
    QToolButton* imgLookUpFileName;
    QLabel* lblProcessing;
    QProgressBar* pbBulkLoad;
    QPushButton* btnExport;
    QPushButton* btnClose;

    bool isExporting() const { return exporting_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void fileLookUp();
    void exportFile();
    bool step(qint32 record, qint32 total) override;

    bool exporting_ = false;
    fixedwidth::ProgressPainter painter_;
};
