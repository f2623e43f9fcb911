#pragma once

#include <QList>
#include <QWidget>

#include <initializer_list>

namespace claimstore {
struct Claim;
}
namespace claimtabs {
struct ClaimTabSet;
}
class QFrame;

// What the claim tabs share: the grey page with its group of frames centred in it, and the
// way the claim form moves a claim into and out of a tab.
class ClaimTabPage : public QWidget
{
    Q_OBJECT
public:
    // The claim's values into the controls, and the controls' values into the claim; the
    // fill reloads the lists and records that depend on each value, in order.
    using QWidget::show;
    void show(const claimstore::Claim& claim) { showClaim(claim); }
    void collect(claimstore::Claim& claim) const { collectClaim(claim); }
    // The texts the claim check trimmed or emptied, back into their boxes.
    virtual void showChecked(const claimstore::Claim& claim);
    // The control that shows a field the claim check named; nullptr when none.
    QWidget* fieldControl(const QString& field) const;
    // Locks the controls a read-only claim may not change, or unlocks them.
    void lock(bool readOnly);
    // The set of claim tabs this one belongs to, which the loaders of mLoadData work on.
    claimtabs::ClaimTabSet& tabSet() const { return tabs_; }

protected:
    ClaimTabPage(claimtabs::ClaimTabSet& tabs, const QString& name, const QString& title,
                 QWidget* parent);

    virtual void showClaim(const claimstore::Claim& claim) = 0;
    virtual void collectClaim(claimstore::Claim& claim) const = 0;
    // The controls that lock() locks.
    void setLockable(std::initializer_list<QWidget*> controls);

    // The frames of the page go into this group.
    QFrame* fraGroup;
    claimtabs::ClaimTabSet& tabs_;

private:
    QList<QWidget*> lockable_;
};
