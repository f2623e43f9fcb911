#include "app/claims/store/ClaimControls.h"

#include "app/Forms.h"
#include "app/claims/lines/frmTabClaimDetail.h"
#include "app/claims/tabs/frmTabClaimInfo.h"
#include "app/claims/tabs/frmTabOtherInfo.h"
#include "app/claims/tabs/frmTabOtherPlans.h"
#include "platform/grid/DataGrid.h"
#include "ui/controls/ucValuedCombo.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace claimstore {

ClaimControls::ClaimControls()
{
    const app::Forms& tabs = app::forms();
    for (QWidget* page : std::initializer_list<QWidget*>{tabs.claimInfo, tabs.claimDetail,
                                                         tabs.otherInfo, tabs.otherPlans}) {
        if (!page)
            continue;
        ++pages_;
        for (QWidget* w : page->findChildren<QWidget*>()) {
            const QString name = w->objectName();
            if (!name.isEmpty() && !controls_.contains(name))
                controls_.insert(name, w);
        }
    }
}

QList<QAbstractButton*> ClaimControls::array(const QString& name, int count) const
{
    QList<QAbstractButton*> boxes;
    for (int i = 0; i < count; ++i)
        boxes << get<QAbstractButton>(name + QStringLiteral("(%1)").arg(i));
    return boxes;
}

QString ClaimControls::text(const QString& name) const
{
    QWidget* w = find(name);
    if (auto* box = qobject_cast<QLineEdit*>(w))
        return box->text();
    if (auto* box = qobject_cast<QPlainTextEdit*>(w))
        return box->toPlainText();
    return {};
}

void ClaimControls::setText(const QString& name, const QString& text) const
{
    QWidget* w = find(name);
    if (auto* box = qobject_cast<QLineEdit*>(w))
        box->setText(text);
    else if (auto* box = qobject_cast<QPlainTextEdit*>(w)) {
        if (box->toPlainText() != text)
            box->setPlainText(text);
    }
}

QString ClaimControls::value(const QString& name) const
{
    if (auto* combo = get<ucValuedCombo>(name))
        return combo->ValueText();
    return {};
}

void ClaimControls::setValue(const QString& name, const QString& value) const
{
    if (auto* combo = get<ucValuedCombo>(name))
        combo->setValue(value);
}

bool ClaimControls::ticked(const QString& name) const
{
    auto* box = get<QAbstractButton>(name);
    return box && box->isChecked();
}

void ClaimControls::setTicked(const QString& name, bool ticked) const
{
    if (auto* box = get<QAbstractButton>(name))
        box->setChecked(ticked);
}

grid::DataGrid* ClaimControls::lines() const
{
    return get<grid::DataGrid>(QStringLiteral("jsDetail"));
}

} // namespace claimstore
