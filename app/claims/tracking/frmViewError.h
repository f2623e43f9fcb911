#pragma once

#include "platform/db/Recordset.h"

#include <QDialog>

namespace app {
class AppContext;
}
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The clearinghouse errors of one claim, one at a time with previous and next.
class frmViewError : public QDialog
{
    Q_OBJECT
public:
    explicit frmViewError(app::AppContext& context, QWidget* parent = nullptr);

    // The claim whose errors are shown; set before Form_Load.
    qint32 ErrorClaimID = 0;

    // Reads the claim's errors; warns when there are none and shows an empty window.
    void Form_Load();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showCurrent();

    app::AppContext& context_;
    void move(int step);

    QPlainTextEdit* txtMessage;
    QPlainTextEdit* txtName;
    QPlainTextEdit* txtDataElement;
    QPlainTextEdit* txtErrorData;
    QPlainTextEdit* txtErrorLevel;
    QPlainTextEdit* txtErrorDate;
    QPushButton* btnPrev;
    QPushButton* btnNext;
    QPushButton* btnClose;
    QLabel* lblMsgCount;

    db::Recordset errors_;
    int position_ = 0;
    int count_ = 0;
};
