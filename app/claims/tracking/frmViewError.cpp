#include "app/claims/tracking/frmViewError.h"

#include "app/claims/tracking/TrackingView.h"
#include "app/claims/tracking/mTracking.h"
#include "app/shell/MessageBoxService.h"
#include "platform/com/HandlerGuard.h"

#include <QGridLayout>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

namespace {

int boxHeight(const QPlainTextEdit* box, int lines)
{
    return box->fontMetrics().lineSpacing() * lines + 2 * box->frameWidth() + 8;
}

QPlainTextEdit* lockedBox(const QString& name, int lines, QWidget* parent)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setTabChangesFocus(true);
    box->setProperty("lines", lines);
    box->setFixedHeight(boxHeight(box, lines));
    return box;
}

// A box grows with its text (at most twelve lines, then it scrolls), so that a long
// clearinghouse message is read whole.
void fitToText(QPlainTextEdit* box)
{
    // The text laid out as the box wraps it, at the width the box has (before the window
    // is first laid out, the width the dialog gives it).
    const qreal margin = box->document()->documentMargin();
    // Room for a scroll bar is kept, so that the text never wraps narrower than counted.
    const int inner = box->isVisible() ? box->width() - 2 * box->frameWidth() : 330;
    const qreal width =
        inner - box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box) - 2 * margin;
    QTextLayout layout(box->toPlainText(), box->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax<qreal>(width, 50));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    const int lines = box->property("lines").toInt();
    const int wanted = int(std::ceil(height + 2 * margin)) + 2 * box->frameWidth() + 2;
    box->setFixedHeight(qBound(boxHeight(box, lines), wanted, boxHeight(box, 12)));
}

void showWhole(QPlainTextEdit* box, const QString& text)
{
    box->setPlainText(text);
    fitToText(box);
}

} // namespace

frmViewError::frmViewError(app::AppContext& context, QWidget* parent)
    : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("frmViewError"));
    setWindowTitle(QStringLiteral("View Error"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("fraViewError"));
    auto* fields = new QGridLayout(frame);
    struct Field
    {
        QPlainTextEdit** box;
        const char* name;
        const char* label;
        const char* caption;
        int lines;
    } const list[] = {
        {&txtMessage, "txtMessage", "lblMessage", "Message:", 1},
        {&txtName, "txtName", "lblName", "Name:", 1},
        {&txtDataElement, "txtDataElement", "lblDataElement", "Data Element:", 1},
        {&txtErrorData, "txtErrorData", "lblErrorData", "Error Data:", 3},
        {&txtErrorLevel, "txtErrorLevel", "lblErrorLevel", "Error Level:", 1},
        {&txtErrorDate, "txtErrorDate", "lblErrorDate", "Error Date:", 1},
    };
    int row = 0;
    for (const Field& f : list) {
        auto* label = new QLabel(QString::fromLatin1(f.caption), frame);
        label->setObjectName(QString::fromLatin1(f.label));
        *f.box = lockedBox(QString::fromLatin1(f.name), f.lines, frame);
        label->setBuddy(*f.box);
        fields->addWidget(label, row, 0, Qt::AlignTop);
        fields->addWidget(*f.box, row, 1);
        ++row;
    }

    btnPrev = new QPushButton(QStringLiteral("<< &Previous"), this);
    btnPrev->setObjectName(QStringLiteral("btnPrev"));
    btnPrev->setEnabled(false);
    lblMsgCount = new QLabel(QStringLiteral(" 0 / 0"), this);
    lblMsgCount->setObjectName(QStringLiteral("lblMsgCount"));
    lblMsgCount->setAlignment(Qt::AlignCenter);
    btnNext = new QPushButton(QStringLiteral("&Next >>"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setEnabled(false);
    btnNext->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPrev);
    buttons->addWidget(lblMsgCount, 1);
    buttons->addWidget(btnNext);
    buttons->addSpacing(12);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(460);

    connect(btnPrev, &QPushButton::clicked, this, [this] { move(-1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { move(1); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

void frmViewError::Form_Load()
{
    errors_ = mTracking::ClaimErrors(tracking::connection(context_), ErrorClaimID);
    count_ = errors_.recordCount();
    if (count_ == 0) {
        position_ = 0;
        msgbox::MsgBox(QStringLiteral("Error not found in database."), msgbox::vbExclamation,
                       QString(), parentWidget());
        return;
    }
    position_ = 1;
    errors_.moveFirst();
    showCurrent();
}

void frmViewError::move(int step)
{
    guardHandler(this, [&] {
        const int next = position_ + step;
        if (next < 1 || next > count_)
            return;
        position_ = next;
        errors_.move(position_ - 1);
        showCurrent();
    });
}

void frmViewError::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Now the boxes have their real width.
    for (QPlainTextEdit* box : {txtMessage, txtName, txtDataElement, txtErrorData})
        fitToText(box);
}

void frmViewError::showCurrent()
{
    btnPrev->setEnabled(position_ != 1);
    btnNext->setEnabled(position_ != count_);
    lblMsgCount->setText(QString::number(position_) + QStringLiteral(" / ") +
                         QString::number(count_));
    showWhole(txtMessage, errors_.text(QStringLiteral("Message")));
    showWhole(txtName, errors_.text(QStringLiteral("Name")));
    showWhole(txtDataElement, errors_.text(QStringLiteral("DataElement")));
    showWhole(txtErrorData, errors_.text(QStringLiteral("ErrorData")));
    txtErrorLevel->setPlainText(errors_.text(QStringLiteral("ErrorLevel")));
    txtErrorDate->setPlainText(mTracking::GeneralDate(errors_.value(QStringLiteral("ErrorDate"))));
}
