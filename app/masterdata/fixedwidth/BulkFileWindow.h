#pragma once

#include "app/masterdata/fixedwidth/FileWindowParts.h"

#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>
#include <initializer_list>

class MvError;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
namespace app {
class AppContext;
}

namespace fixedwidth {

// What the windows that load or write a fixed-width file share: the file box with its
// look-up, the running count with its bar, the error file, Close, and what the close box,
// Esc and Close do while a run goes.
class BulkFileWindow : public QDialog
{
    Q_OBJECT
public:
    ~BulkFileWindow() override;

    void showModal();

    // Opens the error file; the desktop's viewer unless a test replaces it.
    std::function<bool(const QUrl&)> openDocument;
    // Picks the file; the file dialog unless a test replaces it.
    std::function<QString()> pickFile;

    QLineEdit* txtFileName = nullptr;
    QLabel* lblProcessing = nullptr;
    QProgressBar* pbBulkLoad = nullptr;
    QPushButton* btnClose = nullptr;

    QString strErrorFile; // the last run's error file

protected:
    // What the close box and Esc do while a run goes: nothing, or ask it to stop.
    enum class WhileRunning { Wait, Cancel };

    // `fileTitle` is the file dialog's title and the look-up's tool tip; `save` asks for a
    // file to write.
    BulkFileWindow(app::AppContext& context, const QString& objectName, const QString& title,
                   Qt::WindowType frame, const QString& fileTitle, bool save,
                   WhileRunning whileRunning, QWidget* parent);

    // The file box and its look-up button, named `buttonName`.
    QToolButton* createFileBox(QWidget* parent, const QString& buttonName, int minimumWidth);
    // "Not started" and the bar.
    void createProgress(QWidget* parent);
    // A push button of the button row; Close is made here too.
    QPushButton* createButton(const QString& caption, const QString& name);
    void createClose();
    // The buttons at the right of a row, Close last.
    QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) const;

    // What the window reads before it shows.
    virtual void prepare() {}

    // A run: busy from begin to end; Close asks it to stop.
    void beginRun();
    void endRun();
    bool running() const { return running_; }
    // Paints the count and says whether the run goes on.
    bool paintStep(qint32 record, qint32 total, QLabel* label, const QString& prefix = QString());

    void viewErrors();
    // The standard error box of a run that failed, titled with the window's caption.
    void showRunError(const MvError& e);

    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    app::AppContext& context_;

private:
    void fileLookUp();
    void closeClicked();

    QString fileTitle_;
    WhileRunning whileRunning_;
    bool running_ = false;
    bool cancelRequested_ = false;
    ProgressPainter painter_;
};

} // namespace fixedwidth
