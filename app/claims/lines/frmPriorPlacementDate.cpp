#include "app/claims/lines/frmPriorPlacementDate.h"

#include "app/claims/lines/LineColumns.h"
#include "platform/com/HandlerGuard.h"
#include "platform/grid/DataGrid.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>

using namespace claimlines;

namespace {

constexpr int twips(int value)
{
    return value / 15;
}

constexpr int kFormWidth = 3705;

} // namespace

frmPriorPlacementDate::frmPriorPlacementDate(grid::DataGrid* grid, int row, QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      grid_(grid), row_(row)
{
    setObjectName(QStringLiteral("frmPriorPlacementDate"));
    setWindowTitle(QStringLiteral("Please select the Placement Status..."));
    setModal(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    setPalette(p);

    fraPlacementStatus = new QFrame(this);
    fraPlacementStatus->setObjectName(QStringLiteral("fraPlacementStatus"));
    fraPlacementStatus->setGeometry(0, 0, twips(3615), twips(3495));
    const char* captions[] = {"None", "Initial Placement",
                              "Replacement (specify prior placement date)"};
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(captions[i]), fraPlacementStatus);
        option->setObjectName(QStringLiteral("optPlacementStatus(%1)").arg(i));
        option->move(twips(120), twips(240 + 240 * i));
        option->adjustSize();
        connect(option, &QRadioButton::toggled, this, [this, i](bool chosen) {
            if (chosen)
                guardHandler(this, [&] { optPlacementStatus_Click(i); });
        });
        optPlacementStatus[i] = option;
    }
    calMain = new QCalendarWidget(fraPlacementStatus);
    calMain->setObjectName(QStringLiteral("calMain"));
    calMain->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calMain->setGeometry(twips(195), twips(1150), twips(3255), twips(2295));
    connect(calMain, &QCalendarWidget::clicked, this,
            [this] { guardHandler(this, [&] { btnOk_Click(); }); });

    const auto button = [this](const QString& name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(twips(left), twips(3600), twips(1215), twips(375));
        QPalette bp = b->palette();
        bp.setColor(QPalette::Button, QColor(0xC7, 0xD1, 0xDE));
        b->setPalette(bp);
        return b;
    };
    btnOk = button(QStringLiteral("btnOk"), QStringLiteral("&Ok"), 960);
    btnCancel = button(QStringLiteral("btnCancel"), QStringLiteral("&Cancel"), 2280);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { btnOk_Click(); }); });
    connect(btnCancel, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { btnCancel_Click(); }); });

    // The longest caption decides the width where the font is wider than at design.
    formWidth_ = qMax(twips(kFormWidth),
                      optPlacementStatus[2]->x() + optPlacementStatus[2]->width() + twips(120));
    fraPlacementStatus->resize(formWidth_, fraPlacementStatus->height());
    const int shift = (formWidth_ - twips(kFormWidth)) / 2;
    for (QWidget* w : {static_cast<QWidget*>(calMain), static_cast<QWidget*>(btnOk),
                       static_cast<QWidget*>(btnCancel)})
        w->move(w->x() + shift, w->y());
    setFixedSize(formWidth_, twips(4395));
}

void frmPriorPlacementDate::Activate()
{
    if (PlacementStatus.isEmpty() || PlacementStatus == QLatin1String("N"))
        optPlacementStatus[0]->setChecked(true);
    else if (PlacementStatus == QLatin1String("I"))
        optPlacementStatus[1]->setChecked(true);
    else if (PlacementStatus == QLatin1String("R"))
        optPlacementStatus[2]->setChecked(true);

    const QDate prior = lineDate(grid_->value(row_, col::kPriorPlacementDate));
    calMain->setSelectedDate(prior.isValid() ? prior : QDate::currentDate());
}

void frmPriorPlacementDate::optPlacementStatus_Click(int index)
{
    const bool replacement = index == 2;
    const int okTop = replacement ? 3600 : 1200;
    fraPlacementStatus->resize(fraPlacementStatus->width(), twips(replacement ? 3495 : 1095));
    calMain->setVisible(replacement);
    btnOk->move(btnOk->x(), twips(okTop));
    btnCancel->move(btnCancel->x(), btnOk->y());
    setFixedSize(formWidth_, twips(replacement ? 4395 : 2095));
}

void frmPriorPlacementDate::btnOk_Click()
{
    if (optPlacementStatus[0]->isChecked()) {
        grid_->editCell(row_, col::kReplacement, QString(""));
        grid_->editCell(row_, col::kPriorPlacementDate, QVariant());
    } else if (optPlacementStatus[1]->isChecked()) {
        grid_->editCell(row_, col::kReplacement, QStringLiteral("I"));
        grid_->editCell(row_, col::kPriorPlacementDate, QVariant());
    } else if (optPlacementStatus[2]->isChecked()) {
        grid_->editCell(row_, col::kReplacement, QStringLiteral("R"));
        grid_->editCell(row_, col::kPriorPlacementDate,
                        calMain->selectedDate().toString(QStringLiteral("MM/dd/yyyy")));
    }
    // With no option chosen (a status letter this program does not know) the line keeps
    // what it holds rather than turning into a replacement nobody chose.
    accept();
}

void frmPriorPlacementDate::btnCancel_Click()
{
    reject();
}
