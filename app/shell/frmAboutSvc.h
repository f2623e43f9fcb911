#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// At program start the splash window: its load decides the first run and runs the first
// synchronisation before anything shows; it stays 3000 ms (or until a click or key) and
// its closing opens the login. From the About command the same window is the About box.
class frmAboutSvc : public QDialog
{
    Q_OBJECT
public:
    explicit frmAboutSvc(QWidget* parent = nullptr);

    // True makes the window the About box; never reset.
    bool SplashAsAbout = false;

    // The load sequence. False in splash mode when the program must end (a first run whose
    // update check or synchronisation failed); nothing was shown then.
    bool Form_Load();

    // Shows the About box modally.
    static void ShowAbout(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void unload();

    QLabel* picLogo;
    QLabel* picPowered;
    QLabel* lblVersion;
    QLabel* lblDisclaimer;
    QTimer* tmrSplash;
    bool unloaded_ = false;
};

// The name the program's start-up uses for the same window.
using frmSplash = frmAboutSvc;
