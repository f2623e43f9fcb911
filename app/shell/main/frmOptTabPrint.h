#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

// Options page "Print ADA": form type, top and left margins, print after save.
class frmOptTabPrint : public QWidget
{
    Q_OBJECT
public:
    explicit frmOptTabPrint(QWidget* parent = nullptr);

    // The four margins as loaded, in inches; OK derives the new bottom and right from them.
    double dblTopMargin = 0;
    double dblLeftMargin = 0;
    double dblBottomMargin = 0;
    double dblRightMargin = 0;

    QGroupBox* fraGroup = nullptr;
    QRadioButton* optPrintType[2] = {};
    QLineEdit* txtTopMargin = nullptr;
    QScrollBar* vsTopMargin = nullptr;
    QLineEdit* txtLeftMargin = nullptr;
    QScrollBar* vsLeftMargin = nullptr;
    QPushButton* btnReset = nullptr;
    QCheckBox* chkPrintAfterSave = nullptr;

    // Margins on screen: "0.00" whatever the regional number format.
    static QString marginText(double inches);
    // The number a margin box holds; 0 when it holds none.
    static double marginValue(const QLineEdit* box);
    // The box holds a number (typed in the regional or the plain form).
    static bool marginIsValid(const QLineEdit* box);

private:
    void spin(QScrollBar* spinner, QLineEdit* box, int value);
};
