#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>

class QLineEdit;
class QListWidget;
class QToolButton;

// A text box with a drop-down list of database rows that narrows as the user types. The
// host gives it a query (key first, name second, ending in a WHERE condition), the name
// column, a connection string and a first-row text, calls FillData and reads DataValue in
// its Change handler. The rows are read once per FillData through a connection of the
// control's own; narrowing works on those rows.
class ucSearchCombo : public QWidget
{
    Q_OBJECT
public:
    explicit ucSearchCombo(QWidget* parent = nullptr);
    ~ucSearchCombo() override;

    // Drops the rows read so far, shows DefaultText and reads the rows anew.
    void FillData();

    // Twips, as text.
    void setDropWidth(const QString& twips);
    QString DropWidth() const;
    void setDropHeight(const QString& twips);
    QString DropHeight() const;

    // The key of the selected row as text, "0" when none (or the first row) is selected.
    // Writing, once ConnectionString is set, shows DefaultText and selects the row with
    // that key without narrowing the list; it never raises Change.
    void setDataValue(const QString& value);
    QString DataValue() const;

    // The text box; writing counts as typing.
    void setDataText(const QString& text);
    QString DataText() const;

    void setDefaultText(const QString& text);
    QString DefaultText() const;
    void setComboSQL(const QString& sql);
    QString ComboSQL() const;
    void setComboNameField(const QString& field);
    QString ComboNameField() const;
    void setConnectionString(const QString& connectionString);
    QString ConnectionString() const;

    void setBackColor(const QColor& color);
    QColor BackColor() const;
    void setComboBackColor(const QColor& color);
    QColor ComboBackColor() const;
    void setForeColor(const QColor& color);
    QColor ForeColor() const;

    bool isDroppedDown() const;

    QSize sizeHint() const override;

signals:
    // The user took a row of the list.
    void Change();
    // Enter in the text box with typed text that is no chosen row.
    void NotInList(const QString& NewData);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;

    QLineEdit* txtKeyLog;
    QToolButton* btnDrop;
    QListWidget* cmbDrop;

    void resetToDefaultText();
    void fillList(QString text);
    void onTextChanged(const QString& text);
    void choose();
    void showList(bool shown);
    void toggleList();
    void layoutChildren();
    void setOwnText(const QString& text);
    void writeText(const QString& text, bool own);
};
