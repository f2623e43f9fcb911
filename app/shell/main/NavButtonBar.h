#pragma once

#include <QString>
#include <QWidget>

#include <map>

class QToolButton;
class QVBoxLayout;

// The button bar of a navigation pane: one group with a header and large buttons, each
// carrying a key. A marked button shows as selected.
class NavButtonBar : public QWidget
{
    Q_OBJECT
public:
    NavButtonBar(const QString& groupCaption, QWidget* parent = nullptr);

    void addItem(const QString& caption, const QString& key, const QIcon& icon);
    void setMarked(const QString& key, bool marked);
    bool isMarked(const QString& key) const;
    QToolButton* item(const QString& key) const;
    QToolButton* groupHeader() const { return header_; }

signals:
    void itemClicked(const QString& key);
    // A click on the group header: the pane asks for the current view again.
    void groupClicked();

private:
    QToolButton* header_;
    QVBoxLayout* items_;
    std::map<QString, QToolButton*> buttons_;
};
