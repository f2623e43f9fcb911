#pragma once

#include <QDialog>

namespace app {
class AppContext;
}
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The tracking view's options: every processed batch, or only the newest n of them.
class frmView : public QDialog
{
    Q_OBJECT
public:
    explicit frmView(app::AppContext& context, QWidget* parent = nullptr);

    // Reads TrackingRecCount into the window.
    void Form_Load();
    // The OK button: checks the count, rebuilds the processed view, stores the setting
    // and closes; on an error the window stays open and nothing is stored.
    void btnOk_Click();

    // Re-creates ViewClaims1 on the shared connection for the n newest processed batches.
    void RebuildProcessedView(qint32 n);

private:
    void optProcessed_Click();

    app::AppContext& context_;

    QRadioButton* optAll;  // optProcessed(0)
    QRadioButton* optOnly; // optProcessed(1)
    QLineEdit* txtCount;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

// The TrackingRecCount setting as text: "" for all processed batches; "10" when missing
// (and then stored).
QString TrackingRecCountText();
