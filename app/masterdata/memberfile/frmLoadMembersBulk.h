#pragma once

#include "app/masterdata/fixedwidth/BulkFileWindow.h"
#include "app/masterdata/memberfile/MemberImport.h"

class QGroupBox;

// "Load bulk members file": a member file loaded into the members with its progress, its
// summary and its error file. While a load runs, Load, View Errors and the close box do
// nothing and Close becomes Cancel, which stops after the record in hand.
class frmLoadMembersBulk : public fixedwidth::BulkFileWindow, private memberfile::LoadProgress
{
    Q_OBJECT
public:
    explicit frmLoadMembersBulk(app::AppContext& context, QWidget* parent = nullptr);
    ~frmLoadMembersBulk() override;

    QGroupBox* fraLoadMembersBulk;
    QToolButton* imgLookUpMemberState;
    QLabel* lblRetrying;
    QPushButton* btnLoad;
    QPushButton* btnViewErrors;

    // The last load's counts.
    fixedwidth::ImportCounts counts;

    bool isLoading() const { return running(); }

private:
    void prepare() override;
    void load();
    bool step(qint32 record, qint32 total) override;
    void retryStarted() override;

    bool retrying_ = false;
};
