#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QLineEdit;
namespace grid {
class DataGrid;
}

namespace claimstore {

// The controls of the four claim tab pages (frmTabClaimInfo, frmTabClaimDetail,
// frmTabOtherInfo, frmTabOtherPlans) that exist now, by their object names, for the claim
// check. Taken once per check; a control that does not exist is nullptr.
class ClaimControls
{
public:
    ClaimControls();

    QWidget* find(const QString& name) const { return controls_.value(name); }
    template <class T> T* get(const QString& name) const { return qobject_cast<T*>(find(name)); }

    // The boxes of a control array "name(0)", "name(1)", ... by index; missing ones are
    // nullptr.
    QList<QAbstractButton*> array(const QString& name, int count) const;

    QString text(const QString& name) const; // a text box's text, "" when missing
    void setText(const QString& name, const QString& text) const;
    QString value(const QString& name) const; // a valued combo's value, "" when none
    void setValue(const QString& name, const QString& value) const;
    bool ticked(const QString& name) const; // check box or option button
    void setTicked(const QString& name, bool ticked) const;

    grid::DataGrid* lines() const; // jsDetail
    bool hasPages() const { return pages_ > 0; }

private:
    QHash<QString, QWidget*> controls_;
    int pages_ = 0;
};

} // namespace claimstore
