#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The sign-in window: a user ID and a password checked against the local Users table.
// A good pair opens the main window; Cancel ends the program.
class frmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);

    // True when the pair is valid: the user ID as the database compares text (any letter
    // case), the password exactly. MvError 0x80040030 when the check cannot be made.
    static bool ValidateLogin(const QString& user, const QString& password);

    // What "Forgot your password?" opens; the reset window installs itself here.
    static void setForgotPasswordAction(std::function<void(QWidget*)> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Form_Activate();
    void btnLogin_Click();
    void btnCancel_Click();

    QLabel* picTitle;
    QLabel* lblMessage;
    QLabel* lblLogin;
    QLineEdit* txtUsername;
    QLabel* lblPassword;
    QLineEdit* txtPassword;
    QLabel* lblForgotPwd;
    QPushButton* btnLogin;
    QPushButton* btnCancel;
    QLabel* lblCHName;
    QLabel* lblAllRightReserved;
    bool signedIn_ = false;
};
