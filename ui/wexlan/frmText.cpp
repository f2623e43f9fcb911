#include "ui/wexlan/frmText.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

frmText::frmText(QWidget* parent) : QWidget(parent, Qt::Window), txtText(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("frmText"));
    setWindowTitle(QStringLiteral("Message"));
    txtText->setObjectName(QStringLiteral("txtText"));
    txtText->setReadOnly(true);
    txtText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(txtText);
    resize(400, 300);
}

void frmText::setText(const QString& text)
{
    txtText->setPlainText(text);
}

QString frmText::text() const
{
    return txtText->toPlainText();
}
