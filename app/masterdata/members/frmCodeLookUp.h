#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
namespace app {
class AppContext;
}
namespace grid {
class DataGrid;
}

// One code picked from a code table by part of its code or the start of its description.
// The caller sets the in-value, calls showModal() and reads the value back: the picked
// code in upper case, or the in-value when cancelled.
class frmCodeLookUp : public QDialog
{
    Q_OBJECT
public:
    void showModal();
    // What the list shows now: the first column of each row.
    grid::DataGrid* grid() const { return grid_; }

protected:
    frmCodeLookUp(app::AppContext& context, const char* name, const char* codeBox,
                  const char* descBox, const char* gridName, QWidget* parent);
    // The window's query (Code, Description) and its bound values for the cleaned texts.
    virtual QString listSql() const = 0;
    virtual QVariantList listParams(const QString& code, const QString& desc) const = 0;
    virtual void prepare() {}     // caption and label, when the window loads
    virtual QString& value() = 0; // the in- and out-variable

    void refresh();
    void pick();

    app::AppContext& context_;
    QLabel* lblMesage;
    QLineEdit* txtCode;
    QLineEdit* txtDesc;
    grid::DataGrid* grid_;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

class frmStates : public frmCodeLookUp
{
    Q_OBJECT
public:
    explicit frmStates(app::AppContext& context, QWidget* parent = nullptr);
    QString StateCode;

protected:
    QString listSql() const override;
    QVariantList listParams(const QString& code, const QString& desc) const override;
    QString& value() override { return StateCode; }
};

class frmProcCodes : public frmCodeLookUp
{
    Q_OBJECT
public:
    explicit frmProcCodes(app::AppContext& context, QWidget* parent = nullptr);
    QString ProcCode;
    QString ProcType; // "P" procedure codes; anything else modifiers

protected:
    QString listSql() const override;
    QVariantList listParams(const QString& code, const QString& desc) const override;
    void prepare() override;
    QString& value() override { return ProcCode; }
};

namespace members {
// The two pickers as the other windows call them.
QString StatesLookUp(app::AppContext& context, const QString& stateCode, QWidget* parent = nullptr);
QString ProcCodesLookUp(app::AppContext& context, const QString& procCode, const QString& procType,
                        QWidget* parent = nullptr);
} // namespace members
