#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

// "Forgot your password?": the two steps of a reset, as links: the clearinghouse's
// password page in the browser, then the confirmation window for this program.
class frmForgotPwd : public QDialog
{
    Q_OBJECT
public:
    explicit frmForgotPwd(QWidget* parent = nullptr);

    // Shows the window modally over the login.
    static void ShowReset(QWidget* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lblStep1_Click();
    void lblStep2_Click();

    QGroupBox* fraForgot;
    QLabel* lblSteps;
    QLabel* lblStep1;
    QLabel* lblStep2;
    QPushButton* btnCancel;
};
