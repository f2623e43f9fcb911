#pragma once

#include <QDialog>

class QLabel;

// Says that the printing components are missing and links to their download.
class frmPrintCompsInfo : public QDialog
{
    Q_OBJECT
public:
    explicit frmPrintCompsInfo(QWidget* parent = nullptr);

    // The addresses behind the two links, always https.
    static QUrl installerUrl();
    static QUrl downloadsUrl();

    QLabel* imgLogo;
    QLabel* lblMessage1;
    QLabel* lblLink1;
    QLabel* lblMessage2;
    QLabel* lblLink2;
    QLabel* imgCloseThisWindow;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
