#include "app/shell/MessageBoxService.h"

#include "app/shell/mGlobals.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSpacerItem>

namespace msgbox {

namespace {

class QtService : public Service
{
public:
    int show(QWidget* parent, const QString& text, int style, const QString& title) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(title);
        QString shown = text;
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (shown.contains(QLatin1Char('\t'))) {
            box.setTextFormat(Qt::RichText);
            box.setText(tabbedAsTable(shown));
        } else {
            box.setText(shown);
        }
        switch (style & 0x70) {
        case vbCritical:
            box.setIcon(QMessageBox::Critical);
            break;
        case vbQuestion:
            box.setIcon(QMessageBox::Question);
            break;
        case vbExclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case vbInformation:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        struct Button
        {
            QMessageBox::StandardButton button;
            int answer;
        };
        std::vector<Button> buttons;
        switch (style & 0x7) {
        case vbOKCancel:
            buttons = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
            break;
        case vbAbortRetryIgnore:
            buttons = {{QMessageBox::Abort, vbAbort},
                       {QMessageBox::Retry, vbRetry},
                       {QMessageBox::Ignore, vbIgnore}};
            break;
        case vbYesNoCancel:
            buttons = {{QMessageBox::Yes, vbYes},
                       {QMessageBox::No, vbNo},
                       {QMessageBox::Cancel, vbCancel}};
            break;
        case vbYesNo:
            buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
            break;
        case vbRetryCancel:
            buttons = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
            break;
        default:
            buttons = {{QMessageBox::Ok, vbOK}};
            break;
        }
        QMessageBox::StandardButtons all;
        for (const auto& b : buttons)
            all |= b.button;
        box.setStandardButtons(all);
        const size_t defaultIndex = (style & vbDefaultButton3)   ? 2
                                    : (style & vbDefaultButton2) ? 1
                                                                 : 0;
        if (defaultIndex < buttons.size())
            box.setDefaultButton(buttons[defaultIndex].button);
        widenForTitle(box);
        const int clicked = box.exec();
        for (const auto& b : buttons)
            if (b.button == clicked)
                return b.answer;
        // Closed by Escape or the close box: the cancelling answer.
        return (style & 0x7) == vbYesNo ? vbNo : (buttons.size() > 1 ? vbCancel : vbOK);
    }
};

} // namespace

void widenForTitle(QMessageBox& box)
{
    // The title bar also holds the window's buttons; about six title letters' worth.
    QFont font = box.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int wanted =
        metrics.horizontalAdvance(box.windowTitle()) + metrics.horizontalAdvance(QString(8, u'M'));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid || wanted <= box.sizeHint().width())
        return;
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QString tabbedAsTable(const QString& text)
{
    if (!text.contains(QLatin1Char('\t')))
        return text;
    static const QRegularExpression tabs(QStringLiteral("\t+"));
    QList<QStringList> lines;
    qsizetype columns = 1;
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString& line : plain.split(QLatin1Char('\n'))) {
        lines.append(line.split(tabs));
        columns = qMax(columns, lines.back().size());
    }
    while (lines.size() > 1 && lines.back() == QStringList{QString()})
        lines.removeLast(); // the line break that ends the last line
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\">");
    for (const QStringList& cells : lines) {
        html += QStringLiteral("<tr>");
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const QString cell = cells[c].toHtmlEscaped();
            const qsizetype span = c + 1 == cells.size() ? columns - c : 1;
            html +=
                span > 1 ? QStringLiteral("<td colspan=\"%1\"").arg(span) : QStringLiteral("<td");
            // Room between the columns, as the tab gave.
            html += c + 1 < columns ? QStringLiteral(" style=\"padding-right:12px\">")
                                    : QStringLiteral(">");
            html += cell.isEmpty() ? QStringLiteral("&nbsp;") : cell;
            html += QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

namespace {

std::shared_ptr<Service>& current()
{
    static std::shared_ptr<Service> s = std::make_shared<QtService>();
    return s;
}

} // namespace

void setService(std::shared_ptr<Service> s)
{
    current() = s ? std::move(s) : std::make_shared<QtService>();
}

Service& service()
{
    return *current();
}

int MsgBox(const QString& text, int style, const QString& title, QWidget* parent)
{
    return service().show(parent, text, style, title.isNull() ? boxTitle() : title);
}

int Recorder::show(QWidget*, const QString& text, int style, const QString& title)
{
    boxes.push_back({text, style, title});
    if (onShow)
        onShow(boxes.back());
    if (answers.empty())
        return fallback;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
}

} // namespace msgbox
