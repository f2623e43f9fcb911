#include "app/claims/tabs/ClaimTabPage.h"

#include "app/claims/tabs/ClaimTabSet.h"
#include "app/claims/tabs/TabControls.h"

#include <QFrame>
#include <QGridLayout>

using namespace claimtabs;

ClaimTabPage::ClaimTabPage(ClaimTabSet& tabs, const QString& name, const QString& title,
                           QWidget* parent)
    : QWidget(parent), tabs_(tabs)
{
    setObjectName(name);
    setWindowTitle(title);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kLockedBack);
    setPalette(p);
    resize(twips(11250), twips(5340));

    fraGroup = new QFrame(this);
    fraGroup->setObjectName(QStringLiteral("fraGroup"));
    fraGroup->setFrameShape(QFrame::NoFrame);
    // The group stays centred in the page whatever its size.
    auto* outer = new QGridLayout(this);
    outer->addWidget(fraGroup, 1, 1);
    outer->setRowStretch(0, 1);
    outer->setRowStretch(2, 1);
    outer->setColumnStretch(0, 1);
    outer->setColumnStretch(2, 1);
}

void ClaimTabPage::showChecked(const claimstore::Claim&) {}

QWidget* ClaimTabPage::fieldControl(const QString& field) const
{
    return namedControl(this, field);
}

void ClaimTabPage::lock(bool readOnly)
{
    for (QWidget* w : lockable_)
        lockControl(w, readOnly);
}

void ClaimTabPage::setLockable(std::initializer_list<QWidget*> controls)
{
    lockable_ = controls;
}
