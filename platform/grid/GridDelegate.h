#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class QKeyEvent;

namespace grid {

class GridModel;

// The editors of the column kinds: a line edit for text, numbers and money, a line edit
// with a calendar for dates, a combo for drop-down columns; check boxes toggle in place
// and button cells report their click. Every key typed into an editor is reported too.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    GridDelegate(GridModel* model, QObject* parent = nullptr);

    QWidget* openEditor() const { return editor_; }
    bool isCommitting() const { return committing_; }
    // Refreshes the items of an open drop-down editor of column c, keeping its text.
    void refreshChoices(int c);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void keyEvent(QKeyEvent* event);
    void buttonClicked(const QModelIndex& index);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    GridModel* model_;
    mutable QPointer<QWidget> editor_;
    mutable int editorColumn_ = -1;
    mutable bool committing_ = false;
};

} // namespace grid
