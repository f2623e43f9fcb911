#include "app/shell/main/frmCalendar.h"

#include "app/shell/MessageBoxService.h"
#include "platform/com/HandlerGuard.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

frmCalendar::frmCalendar(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCalendar"));
    setWindowTitle(QStringLiteral("Pick date..."));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    calMain = new QCalendarWidget(this);
    calMain->setObjectName(QStringLiteral("calMain"));
    calMain->setGridVisible(true);
    layout->addWidget(calMain);
    // A single click on a day chooses it; Enter or a double click as well.
    connect(calMain, &QCalendarWidget::clicked, this,
            [this](QDate d) { guardHandler(this, [&] { choose(d); }); });
    connect(calMain, &QCalendarWidget::activated, this,
            [this](QDate d) { guardHandler(this, [&] { choose(d); }); });
}

void frmCalendar::showEvent(QShowEvent* event)
{
    const QDate shown = objTextBox ? dateFromText(objTextBox->text().trimmed()) : QDate();
    calMain->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    QDialog::showEvent(event);
}

void frmCalendar::choose(const QDate& day)
{
    if (objTextBox)
        objTextBox->setText(day.toString(QStringLiteral("MM/dd/yyyy")));
    accept();
}

QDate frmCalendar::dateFromText(const QString& text)
{
    static const QRegularExpression mdy(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto m = mdy.match(text);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
}

bool frmCalendar::checkDateBox(QLineEdit* box)
{
    QString text = box->text().trimmed();
    // 3/15/1975 is the date it shows: month and day take their two digits.
    static const QRegularExpression shortParts(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d+)$"));
    if (const auto m = shortParts.match(text); m.hasMatch())
        text = m.captured(1).rightJustified(2, u'0') + u'/' +
               m.captured(2).rightJustified(2, u'0') + u'/' + m.captured(3);
    if (text != box->text())
        box->setText(text);
    QString reason;
    const auto digits = [&](int from, int count) {
        const QString part = text.mid(from, count);
        if (part.size() != count)
            return false;
        for (const QChar c : part)
            if (!c.isDigit())
                return false;
        return true;
    };
    static const QRegularExpression anyDate(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    if (text.size() > 10) {
        reason = QStringLiteral("maximun length exceed: 10");
    } else if (!text.isEmpty()) {
        const auto m = anyDate.match(text);
        int year = m.hasMatch() ? m.captured(3).toInt() : 0;
        if (m.hasMatch() && m.captured(3).size() == 2)
            year += year < 30 ? 2000 : 1900;
        if (!m.hasMatch() || !QDate(year, m.captured(1).toInt(), m.captured(2).toInt()).isValid())
            reason = QStringLiteral("invalid date.");
        else if (!digits(0, 2))
            reason = QStringLiteral("invalid date month. Please use two (2) digits.");
        else if (!digits(3, 2))
            reason = QStringLiteral("invalid date day. Please use two (2) digits.");
        else if (!digits(text.size() - 4, 4))
            reason = QStringLiteral("invalid date year. Please use four (4) digits.");
    }
    if (reason.isEmpty())
        return true;
    msgbox::MsgBox(QStringLiteral("Field: Date, ") + reason, msgbox::vbExclamation, QString(),
                   box->window());
    box->setFocus();
    box->selectAll();
    return false;
}

QPoint frmCalendar::placeBelow(const QWidget* field, const QSize& size)
{
    QPoint at = field->mapToGlobal(QPoint(1, field->height()));
    if (const QScreen* screen = field->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - size.width())));
        if (at.y() + size.height() > area.bottom())
            at.setY(qMax(area.top(), field->mapToGlobal(QPoint(0, 0)).y() - size.height()));
    }
    return at;
}
