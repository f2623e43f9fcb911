#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Confirm password": the user confirms the account's new password, which the
// clearinghouse checks before it is stored in the connector settings and as the local
// login of that user.
class frmChangePwd : public QDialog
{
    Q_OBJECT
public:
    explicit frmChangePwd(QWidget* parent = nullptr);

    // True once a password was confirmed by the server and stored.
    bool blnResult = false;

    // Fills or unlocks the user ID box. False when it failed; the error box has been shown.
    bool Form_Load();

    // Loads the window, shows it modally and gives blnResult; false also when it could
    // not load.
    static bool Confirm(QWidget* owner);

private:
    void btnOk_Click();
    bool CheckServerPassword(const QString& user, const QString& password);

    QGroupBox* fraConfirmPwd;
    QLabel* lblConfirmPwd;
    QLabel* lblLogin;
    QLineEdit* txtUsername;
    QLabel* lblPassword;
    QLineEdit* txtPassword;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};
