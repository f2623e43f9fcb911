#pragma once

#include <QWidget>

class QPlainTextEdit;

// A read-only copy of the details text, shown beside the status window.
class frmText : public QWidget
{
    Q_OBJECT
public:
    explicit frmText(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    QPlainTextEdit* txtText;
};
