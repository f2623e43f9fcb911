#include "app/shell/main/NavButtonBar.h"

#include <QToolButton>
#include <QVBoxLayout>

NavButtonBar::NavButtonBar(const QString& groupCaption, QWidget* parent) : QWidget(parent)
{
    setFont(QFont(QStringLiteral("Verdana"), 8));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    header_ = new QToolButton(this);
    header_->setObjectName(QStringLiteral("grpHeader"));
    header_->setText(groupCaption);
    header_->setAutoRaise(true);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont bold = font();
    bold.setBold(true);
    header_->setFont(bold);
    connect(header_, &QToolButton::clicked, this, &NavButtonBar::groupClicked);
    layout->addWidget(header_);
    items_ = new QVBoxLayout;
    items_->setSpacing(4);
    layout->addLayout(items_);
    layout->addStretch(1);
}

void NavButtonBar::addItem(const QString& caption, const QString& key, const QIcon& icon)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("item") + key);
    b->setText(caption);
    b->setIcon(icon);
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(b, &QToolButton::clicked, this, [this, key] { emit itemClicked(key); });
    items_->addWidget(b);
    buttons_.emplace(key, b);
}

void NavButtonBar::setMarked(const QString& key, bool marked)
{
    if (auto* b = item(key))
        b->setChecked(marked);
}

bool NavButtonBar::isMarked(const QString& key) const
{
    const auto* b = item(key);
    return b && b->isChecked();
}

QToolButton* NavButtonBar::item(const QString& key) const
{
    const auto it = buttons_.find(key);
    return it == buttons_.end() ? nullptr : it->second;
}
