#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
namespace app {
class AppContext;
}

// "Forgot your password?": the two steps of a reset, as links: the clearinghouse's
// password page in the browser, then the confirmation window for this program.
class frmForgotPwd : public QDialog
{
    Q_OBJECT
public:
    explicit frmForgotPwd(app::AppContext& context, QWidget* parent = nullptr);

    // Shows the window modally over the login.
    static void ShowReset(app::AppContext& context, QWidget* owner);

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
    app::AppContext& context_;
};
