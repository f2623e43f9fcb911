#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class frmText;

// The one status window of the server process: status lines with icons, a progress bar,
// the accumulated details text and the close button. The details text, the flags and the
// close-allowed flag live as long as the object (the server process); closing the window
// unloads only its controls.
class frmMsgBox : public QDialog
{
    Q_OBJECT
public:
    // Shows the details as a message box with the icon of their worst qualifier (icqStop
    // an error, icqWarn a warning, else information); replaced in tests so nothing blocks.
    using InfoBoxHandler = std::function<void(QWidget* parent, const QString& title,
                                              const QString& text, int qualifier)>;
    static void setInfoBoxHandler(InfoBoxHandler handler);

    explicit frmMsgBox(QWidget* parent = nullptr);
    ~frmMsgBox() override;

    int AddMsg(const QString& message, int qualifier, int position);
    void AddDetail(const QString& details, bool heading, int qualifier = 0);
    void Clear(bool disableClose);
    void ChangeLastTo(int qualifier);
    void EnableClose();
    void DisableClose();
    void ChangeProgressBar(double percent);
    void setManualProgressBar(bool value);
    bool ManualProgressBar() const { return manualProgressBar_; }
    void setDetailsAsMsgBox(bool value);
    bool DetailsAsMsgBox() const { return detailsAsMsgBox_; }
    void setFormTitle(const QString& title);
    QString FormTitle() const;

    // Raises the cancel request, then closes only when closing has been enabled. Returns
    // whether the window closed.
    bool requestClose();

    // With no client left nobody can enable closing, so the user may close the window.
    void setOrphaned(bool orphaned) { orphaned_ = orphaned; }

    // First use loads the window hidden; a close unloads it again.
    void load();
    bool isLoaded() const { return loaded_; }
    QString detailsText() const { return details_; }
    float barValue() const { return bar_; }

signals:
    void cancelRequested(int flag);
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void widenToLine(const QListWidgetItem* item);
    void setBarByQualifier(int qualifier);
    void setBar(float value);
    void showDetails();
    void resetControls();

    QListWidget* lvMsgBox;
    QProgressBar* pbStatus;
    QPushButton* btnClose;
    QPushButton* btnDetails;
    QPointer<frmText> text_;

    QString details_;
    int detailsQualifier_ = 0; // the worst qualifier of the details: their box's icon
    bool closeAllowed_ = false;
    bool manualProgressBar_ = false;
    bool detailsAsMsgBox_ = false;
    bool loaded_ = false;
    bool placed_ = false;
    bool orphaned_ = false;
    float bar_ = 0;
};
