#pragma once

#include "app/masterdata/fixedwidth/FileWindowParts.h"
#include "app/masterdata/memberfile/MemberImport.h"

#include <QDialog>
#include <QUrl>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// "Load bulk members file": a member file loaded into the members with its progress, its
// summary and its error file. While a load runs, Load, View Errors and the close box do
// nothing and Close becomes Cancel, which stops after the record in hand.
class frmLoadMembersBulk : public QDialog, private memberfile::LoadProgress
{
    Q_OBJECT
public:
    explicit frmLoadMembersBulk(QWidget* parent = nullptr);
    ~frmLoadMembersBulk() override;

    void showModal();

    // Opens the error file; the desktop's viewer unless a test replaces it.
    std::function<bool(const QUrl&)> openDocument;
    // Picks the member file; the open-file dialog unless a test replaces it.
    std::function<QString()> pickFile;

    QGroupBox* fraLoadMembersBulk;
    QLineEdit* txtFileName;
    QToolButton* imgLookUpMemberState;
    QLabel* lblProcessing;
    QLabel* lblRetrying;
    QProgressBar* pbBulkLoad;
    QPushButton* btnLoad;
    QPushButton* btnViewErrors;
    QPushButton* btnClose;

    // The last load's state.
    QString strErrorFile;
    fixedwidth::ImportCounts counts;

    bool isLoading() const { return loading_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void prepare();
    void fileLookUp();
    void load();
    void viewErrors();
    void closeClicked();
    bool step(qint32 record, qint32 total) override;
    void retryStarted() override;

    bool loading_ = false;
    bool retrying_ = false;
    bool cancelRequested_ = false;
    fixedwidth::ProgressPainter painter_;
};
