#pragma once

#include <QDate>
#include <QDialog>
#include <QPointer>

class QCalendarWidget;
class QLineEdit;

// The date picker: one month calendar; a chosen day goes into objTextBox as "MM/DD/YYYY"
// and closes the window. Closing it otherwise writes nothing.
class frmCalendar : public QDialog
{
    Q_OBJECT
public:
    explicit frmCalendar(QWidget* parent = nullptr);

    // The field that receives the chosen date; set before the window is shown.
    QPointer<QLineEdit> objTextBox;

    QCalendarWidget* calMain = nullptr;

    // "MM/DD/YYYY" text as a date whatever the regional date order: month and day of one
    // or two digits, a four-digit year; an invalid date for anything else.
    static QDate dateFromText(const QString& text);
    // Checks a date box as the field "Date" (optional, at most 10 characters). Warns,
    // puts the focus on the box with its text selected and returns false when it fails.
    static bool checkDateBox(QLineEdit* box);

    // Where the window opens for a field: just below it, kept on its screen.
    static QPoint placeBelow(const QWidget* field, const QSize& size);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void choose(const QDate& day);
};
