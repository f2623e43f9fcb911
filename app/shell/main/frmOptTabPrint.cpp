#include "app/shell/main/frmOptTabPrint.h"

#include "platform/com/HandlerGuard.h"
#include "platform/db/Money.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QScrollBar* makeSpinner(QWidget* parent, const QString& name)
{
    auto* s = new QScrollBar(Qt::Vertical, parent);
    s->setObjectName(name);
    s->setRange(-32767, 32767);
    s->setValue(0);
    s->setSingleStep(1);
    s->setPageStep(1);
    s->setProperty("Tag", QStringLiteral("0"));
    s->setFixedHeight(24);
    return s;
}

} // namespace

frmOptTabPrint::frmOptTabPrint(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmOptTabPrint"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    fraGroup = new QGroupBox(
        QStringLiteral("Please select the desired printing options and click the OK Button."),
        this);
    fraGroup->setObjectName(QStringLiteral("fraGroup"));
    outer->addWidget(fraGroup);
    auto* v = new QVBoxLayout(fraGroup);

    optPrintType[0] =
        new QRadioButton(QStringLiteral("Print data on a preprinted ADA (NPI) form"), fraGroup);
    optPrintType[1] = new QRadioButton(
        QStringLiteral("Print data in black and white ADA (NPI) form (please check "
                       "with the insurer before sending B/W forms)"),
        fraGroup);
    for (int i = 0; i < 2; ++i) {
        optPrintType[i]->setObjectName(QStringLiteral("optPrintType(%1)").arg(i));
        v->addWidget(optPrintType[i]);
    }
    optPrintType[0]->setChecked(true);

    v->addWidget(new QLabel(QStringLiteral("Page margins:"), fraGroup));
    auto* margins = new QGridLayout;
    const auto row = [&](int r, const QString& caption, QLineEdit*& box, QScrollBar*& spinner,
                         const QString& boxName, const QString& spinName) {
        margins->addWidget(new QLabel(caption, fraGroup), r, 0);
        box = new QLineEdit(QStringLiteral("0.00"), fraGroup);
        box->setObjectName(boxName);
        box->setMaximumWidth(80);
        spinner = makeSpinner(fraGroup, spinName);
        margins->addWidget(box, r, 1);
        margins->addWidget(spinner, r, 2);
        margins->addWidget(new QLabel(QStringLiteral("inches"), fraGroup), r, 3);
        QLineEdit* target = box;
        QScrollBar* s = spinner;
        connect(spinner, &QScrollBar::valueChanged, this, [this, s, target](int value) {
            guardHandler(this, [&] { spin(s, target, value); });
        });
    };
    row(0, QStringLiteral("Top:"), txtTopMargin, vsTopMargin, QStringLiteral("txtTopMargin"),
        QStringLiteral("vsTopMargin"));
    row(1, QStringLiteral("Left:"), txtLeftMargin, vsLeftMargin, QStringLiteral("txtLeftMargin"),
        QStringLiteral("vsLeftMargin"));
    margins->setColumnStretch(4, 1);
    v->addLayout(margins);

    btnReset = new QPushButton(QStringLiteral("&Reset to defaults"), fraGroup);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    auto* h = new QHBoxLayout;
    h->addWidget(btnReset);
    h->addStretch(1);
    v->addLayout(h);
    connect(btnReset, &QPushButton::clicked, this, [this] {
        // Only the boxes: the loaded margins stay, so OK still keeps the printable size.
        txtTopMargin->setText(QStringLiteral("0.49"));
        txtLeftMargin->setText(QStringLiteral("0.24"));
    });

    chkPrintAfterSave =
        new QCheckBox(QStringLiteral("Always ask to print claims after saving."), fraGroup);
    chkPrintAfterSave->setObjectName(QStringLiteral("chkPrintAfterSave"));
    v->addWidget(chkPrintAfterSave);
    v->addStretch(1);
}

QString frmOptTabPrint::marginText(double inches)
{
    return QLocale::c().toString(inches, 'f', 2);
}

double frmOptTabPrint::marginValue(const QLineEdit* box)
{
    // A typed margin in the regional or the plain form, read as the amounts are.
    const auto m = db::Money::parseRegional(box->text().trimmed(), QLocale());
    return m ? m->toDouble() : 0.0;
}

bool frmOptTabPrint::marginIsValid(const QLineEdit* box)
{
    return db::Money::parseRegional(box->text().trimmed(), QLocale()).has_value();
}

void frmOptTabPrint::spin(QScrollBar* spinner, QLineEdit* box, int value)
{
    // The arrow up lowers a vertical bar's value, and moves the print by +0.01 inch.
    const double step = (spinner->property("Tag").toString().toInt() - value) / 100.0;
    box->setText(marginText(marginValue(box) + step));
    box->setFocus();
    spinner->setProperty("Tag", QString::number(value));
}
