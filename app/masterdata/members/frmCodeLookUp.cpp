/*
 * Shows a small modal list from which one code is picked, for states and for procedure codes or
 * modifiers. The base class builds the boxes and the grid and reacts to typing; the subclasses
 * supply the SQL, its bound values and the string that carries the code in and out. A change in a
 * box leads to refresh(), which queries again; OK, a double click or Enter in the grid leads to
 * pick(), which writes through value() and closes. The two free functions at the end wrap set-up,
 * showing and reading back in one call.
 */
#include "app/masterdata/members/frmCodeLookUp.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/masterdata/members/ContextServices.h"
#include "app/masterdata/members/EditorParts.h"
#include "app/masterdata/members/SearchText.h"
#include "platform/com/HandlerGuard.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "ui/controls/DialogButtons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace members;

frmCodeLookUp::frmCodeLookUp(app::AppContext& context, const char* name, const char* codeBox,
                             const char* descBox, const char* gridName, QWidget* parent)
    : QDialog(parent), context_(context)
{
    setUpWindow(this, QString::fromLatin1(name), QString()); // each look-up sets its title
    auto* main = new QVBoxLayout(this);
    lblMesage = new QLabel(this);
    lblMesage->setObjectName(QStringLiteral("lblMesage"));
    main->addWidget(lblMesage);
    txtCode = new QLineEdit(this);
    txtCode->setObjectName(QString::fromLatin1(codeBox));
    txtDesc = new QLineEdit(this);
    txtDesc->setObjectName(QString::fromLatin1(descBox));
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(txtCode, 1);
    boxes->addWidget(txtDesc, 3);
    main->addLayout(boxes);
    grid_ = new grid::DataGrid(this);
    grid_->setObjectName(QString::fromLatin1(gridName));
    grid_->setColumns({{.key = "Code", .caption = "Code", .width = 80},
                       {.key = "Description", .caption = "Description", .width = 280}});
    grid_->setReadOnly(true);
    grid_->setFitColumns(true);
    main->addWidget(grid_);
    main->addLayout(okCancelRow(this, btnOk, btnCancel));
    resize(420, 360);

    for (QLineEdit* box : {txtCode, txtDesc})
        connect(box, &QLineEdit::textChanged, this,
                [this] { guardHandler(this, [&] { refresh(); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] { guardHandler(this, [&] { pick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(grid_, &grid::DataGrid::rowDoubleClicked, this,
            [this] { guardHandler(this, [&] { pick(); }); });
    connect(grid_, &grid::DataGrid::keyDown, this,
            [this](int key, Qt::KeyboardModifiers, const QString&) {
                if (key == Qt::Key_Return || key == Qt::Key_Enter)
                    guardHandler(this, [&] { pick(); });
            });
}

void frmCodeLookUp::showModal()
{
    // Runs at each showing because the caller sets ProcType only after construction.
    prepare();
    const QString in = value();
    // setText() emits textChanged only when the text differs. A new window with an empty in-value
    // already has an empty box, so the list must be filled directly; with "NY" the write itself
    // brings refresh() in.
    if (txtCode->text() == in)
        refresh();
    else
        txtCode->setText(in);
    txtCode->setFocus();
    txtCode->selectAll();
    context_.dialogs.run(*this);
    grid_->clear();
}

void frmCodeLookUp::refresh()
{
    // Each cleaned write runs this again with the clean text.
    if (cleanFilterBoxes({txtCode, txtDesc}))
        return;
    // The values are bound in the order of the question marks in listSql(): code first, then
    // description.
    const db::Recordset rs =
        openConnection(context_).query(listSql(), listParams(txtCode->text(), txtDesc->text()));
    grid_->setRows(rs.fieldNames(), rs.rows());
    // With the first row current, OK takes the top match at once.
    if (grid_->rowCount() > 0)
        grid_->setCurrentCell(0, 0);
}

void frmCodeLookUp::pick()
{
    // Without a current row, or with an empty code, the window stays open and the in-value is
    // untouched.
    const int row = grid_->currentRow();
    if (row < 0)
        return;
    const QString code = grid_->text(row, 0);
    if (code.isEmpty())
        return;
    // value() refers to the subclass's own member, so this assignment is what the caller reads
    // after showModal(). Cancelling skips it and leaves the in-value as given, its case included.
    value() = code.toUpper();
    close();
}

frmStates::frmStates(app::AppContext& context, QWidget* parent)
    : frmCodeLookUp(context, "frmStates", "txtStateCode", "txtStateDesc", "jsStates", parent)
{
    setWindowTitle(QStringLiteral("State LookUp"));
    lblMesage->setText(QStringLiteral("Please type or select the state:"));
}

QString frmStates::listSql() const
{
    return QStringLiteral(
        "SELECT Code, Description FROM Codes_States WHERE Code LIKE ? ESCAPE "
        "'\\' AND Description LIKE ? ESCAPE '\\' ORDER BY Priority ASC, Code ASC");
}

QVariantList frmStates::listParams(const QString& code, const QString& desc) const
{
    return {containsPattern(code), startsWithPattern(desc)};
}

frmProcCodes::frmProcCodes(app::AppContext& context, QWidget* parent)
    : frmCodeLookUp(context, "frmProcCodes", "txtProcCode", "txtProcDesc", "jsProcCodes", parent)
{
    // Inside a constructor this reaches the class's own prepare(). ProcType is still empty here,
    // so the window starts with the ADA captions until showModal() runs it again.
    prepare();
}

void frmProcCodes::prepare()
{
    const bool modifiers = ProcType == QLatin1String("M");
    setWindowTitle(modifiers ? QStringLiteral("Procedure Modifiers LookUp")
                             : QStringLiteral("ADA Codes LookUp"));
    lblMesage->setText(modifiers ? QStringLiteral("Please type or select the procedure modifier")
                                 : QStringLiteral("Please type or select the procedure code"));
}

QString frmProcCodes::listSql() const
{
    // Table and type literal follow the same flag and so change together. The IS NULL branch keeps
    // rows without a description listed whatever is typed, because NULL never satisfies LIKE.
    const bool codes = ProcType == QLatin1String("P");
    return QStringLiteral("SELECT Code, Description FROM ") +
           (codes ? QStringLiteral("Codes_ProcedureCodesCDT")
                  : QStringLiteral("Codes_ProcedureCodes")) +
           QStringLiteral(" WHERE Code LIKE ? ESCAPE '\\' AND (Description LIKE ? ESCAPE '\\' OR "
                          "Description IS NULL) "
                          "AND Type = ") +
           (codes ? QStringLiteral("'P'") : QStringLiteral("'M'")) +
           QStringLiteral(" ORDER BY Priority ASC, Code ASC");
}

QVariantList frmProcCodes::listParams(const QString& code, const QString& desc) const
{
    // Users look a procedure up by words of its description: each typed word anywhere in
    // it, in the order typed ("crown porc" finds "Crown - porcelain fused to metal").
    QString words;
    // The patterns of the words are joined into one LIKE value, which is why "porc crown" would
    // not find that row. Repeated blanks add no empty words.
    for (const QString& word : desc.split(u' ', Qt::SkipEmptyParts))
        words += containsPattern(word);
    // With no words the joined string is empty, and LIKE with an empty pattern matches only an
    // empty description, so the pattern for an empty search text is bound instead.
    return {startsWithPattern(code), words.isEmpty() ? containsPattern(QString()) : words};
}

namespace members {

namespace {
// Chooses the dialog's owner: the given parent, else the main window's widget, else none.
QWidget* ownerOr(QWidget* parent)
{
    if (parent)
        return parent;
    app::IMainWindow* main = app::mainWindow();
    return main ? main->widget() : nullptr;
}
} // namespace

QString StatesLookUp(app::AppContext& context, const QString& stateCode, QWidget* parent)
{
    frmStates w(context, ownerOr(parent));
    w.StateCode = stateCode;
    w.showModal();
    return w.StateCode;
}

QString ProcCodesLookUp(app::AppContext& context, const QString& procCode, const QString& procType,
                        QWidget* parent)
{
    frmProcCodes w(context, ownerOr(parent));
    w.ProcCode = procCode;
    w.ProcType = procType;
    w.showModal();
    return w.ProcCode;
}

} // namespace members
