#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The clearinghouse account of this installation: server, SSL, user name and password,
// stored through the connector settings. The password box starts empty; the stored
// password is never shown.
class frmAccount : public QDialog
{
    Q_OBJECT
public:
    explicit frmAccount(QWidget* parent = nullptr);

    // A host name or address, optionally with ":port"; nothing that could turn the request
    // address into another one.
    static bool IsValidServerName(const QString& server);

private:
    void btnOK_Click();
    bool save();

    QLineEdit* txtServer;
    QCheckBox* chkSSL;
    QLineEdit* txtUserName;
    QLineEdit* txtPassword;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
