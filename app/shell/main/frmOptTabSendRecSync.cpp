#include "app/shell/main/frmOptTabSendRecSync.h"

#include "platform/com/HandlerGuard.h"
#include "ui/controls/ucValuedCombo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

frmOptTabSendRecSync::frmOptTabSendRecSync(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmOptTabSendRecSync"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    fraGroup =
        new QGroupBox(QStringLiteral("Please the desired Sync and Send/Receive options:"), this);
    fraGroup->setObjectName(QStringLiteral("fraGroup"));
    outer->addWidget(fraGroup);
    auto* grid = new QGridLayout(fraGroup);

    lblOption[0] = new QLabel(QStringLiteral("Perform the Synchronization:"), fraGroup);
    lblOption[0]->setObjectName(QStringLiteral("lblOption(0)"));
    grid->addWidget(lblOption[0], 0, 0, 1, 2);
    const QString syncCaptions[3] = {QStringLiteral("At application start up"),
                                     QStringLiteral("After each Send/Receive"),
                                     QStringLiteral("When exiting the application")};
    for (int i = 0; i < 3; ++i) {
        chkSync[i] = new QCheckBox(syncCaptions[i], fraGroup);
        chkSync[i]->setObjectName(QStringLiteral("chkSync(%1)").arg(i));
        cmbSyncWhen[i] = new ucValuedCombo(fraGroup);
        cmbSyncWhen[i]->setObjectName(QStringLiteral("cmbSyncWhen(%1)").arg(i));
        grid->addWidget(chkSync[i], i + 1, 0);
        grid->addWidget(cmbSyncWhen[i], i + 1, 1);
        connect(chkSync[i], &QCheckBox::toggled, this,
                [this, i] { guardHandler(this, [&] { chkSync_Click(i); }); });
    }
    lblOption[2] = new QLabel(QStringLiteral("Perform Send/Receive:"), fraGroup);
    lblOption[2]->setObjectName(QStringLiteral("lblOption(2)"));
    grid->addWidget(lblOption[2], 4, 0, 1, 2);
    const QString sendCaptions[2] = {QStringLiteral("At application start up"),
                                     QStringLiteral("When exiting the application")};
    for (int i = 0; i < 2; ++i) {
        chkSendRecv[i] = new QCheckBox(sendCaptions[i], fraGroup);
        chkSendRecv[i]->setObjectName(QStringLiteral("chkSendRecv(%1)").arg(i));
        grid->addWidget(chkSendRecv[i], i + 5, 0, 1, 2);
    }
    grid->setRowStretch(7, 1);

    for (auto* list : cmbSyncWhen)
        fillScheduleList(list);
}

void frmOptTabSendRecSync::fillScheduleList(ucValuedCombo* list)
{
    list->Clear();
    list->AddItem(0, QStringLiteral("Never"));
    list->AddItem(1, QStringLiteral("Always"));
    list->AddItem(2, QStringLiteral("Once a day"));
    list->AddItem(3, QStringLiteral("Once every 2 hours"));
    list->AddItem(4, QStringLiteral("Once every 4 hours"));
}

void frmOptTabSendRecSync::chkSync_Click(int index)
{
    if (!chkSync[index]->isChecked()) {
        cmbSyncWhen[index]->setValue(0);
        cmbSyncWhen[index]->setEnabled(false);
    } else {
        // A newly ticked box still shows its old choice until the user picks one.
        cmbSyncWhen[index]->setEnabled(true);
    }
}
