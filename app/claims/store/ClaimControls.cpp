#include "app/claims/store/ClaimControls.h"

#include "platform/grid/DataGrid.h"
#include "ui/controls/ucValuedCombo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace claimstore {

namespace {

bool isClaimPage(const QWidget* w)
{
    static const QStringList pages{
        QStringLiteral("frmTabClaimInfo"), QStringLiteral("frmTabClaimDetail"),
        QStringLiteral("frmTabOtherInfo"), QStringLiteral("frmTabOtherPlans")};
    return pages.contains(w->objectName());
}

} // namespace

ClaimControls::ClaimControls()
{
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget* page : all) {
        if (!isClaimPage(page))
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
