#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class ucValuedCombo;

// Options page "Send/Recv/Sync": when to synchronise and when to offer a send/receive.
class frmOptTabSendRecSync : public QWidget
{
    Q_OBJECT
public:
    explicit frmOptTabSendRecSync(QWidget* parent = nullptr);

    QGroupBox* fraGroup = nullptr;
    QLabel* lblOption[3] = {};
    // 0 at start-up, 1 after each send/receive, 2 when exiting.
    QCheckBox* chkSync[3] = {};
    ucValuedCombo* cmbSyncWhen[3] = {};
    // 0 at start-up, 1 when exiting.
    QCheckBox* chkSendRecv[2] = {};

    // The five schedule codes with their texts, in list order.
    static void fillScheduleList(ucValuedCombo* list);

private:
    void chkSync_Click(int index);
};
