#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;

// A drop-down list whose rows each carry a value and a display text; callers work with
// the value. Writing Value always raises ValueChanged, even with the value already chosen,
// because the editors run their follow-up handling from it while loading a record.
// AddItem and Clear raise nothing.
class ucValuedCombo : public QWidget
{
    Q_OBJECT
public:
    explicit ucValuedCombo(QWidget* parent = nullptr);

    void AddItem(const QString& value, const QString& text);
    void AddItem(qint64 value, const QString& text);
    void Clear();

    // The chosen row's value; nullopt when nothing is chosen, which is not the same as a
    // row whose value is "".
    std::optional<QString> Value() const;
    // The same read for callers that take "no choice" as "".
    QString ValueText() const { return Value().value_or(QString()); }
    // Chooses the first row whose value equals the given text; none matching leaves
    // nothing chosen.
    void setValue(const QString& value);
    void setValue(qint64 value) { setValue(QString::number(value)); }

    // The chosen row's display text, "" when nothing is chosen.
    QString Text() const;

    int count() const;

    // A locked box refuses the user's choice but still takes Value from code.
    void setLocked(bool locked);
    bool Locked() const { return locked_; }
    void setBackColor(const QColor& color);

    QComboBox* comboBox() const { return combo_; }

signals:
    // The new value, "" when nothing is chosen; Value() tells the two apart.
    void ValueChanged(const QString& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void emitChanged();

    QComboBox* combo_;
    bool locked_ = false;
};
