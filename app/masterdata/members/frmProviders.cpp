/*
 * Lets the user pick one referring provider: three filter boxes feed one query, its rows fill the
 * grid, and the chosen row's id goes to the claim through a hook. showModal() resets everything
 * through load(), hands the dialog to the context's dialog runner and marks it as not loaded
 * afterwards. loaded_ gates the text handlers, the choice and the writes from outside, so a box
 * that changes while the window is not in use runs no query. refreshes_ counts the queries that
 * ran, which tells load() whether its own writes into the boxes already caused one.
 */
#include "app/masterdata/members/frmProviders.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/IMasterData.h"
#include "app/masterdata/members/ContextServices.h"
#include "app/masterdata/members/PickerParts.h"
#include "app/masterdata/members/SearchText.h"
#include "platform/com/HandlerGuard.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace members;

void frmProviders::writeSharedFilters(const QString& firstName, const QString& lastName)
{
    // existing() may give an instance that is not open. Its boxes are left alone, because load()
    // fills them anew at the next showing.
    frmProviders* list = existing();
    if (!list || !list->loaded_)
        return;
    list->txtFirstName->setText(firstName);
    list->txtLastName->setText(lastName);
    list->txtProviderETIN->setText(QString(""));
}

frmProviders::frmProviders(app::AppContext& context, QWidget* parent)
    : QDialog(parent), context_(context)
{
    setUpPicker(this, QStringLiteral("frmProviders"), QStringLiteral("Referring Providers"));
    resize(479, 367); // 7185 x 5505 twips

    auto* main = new QVBoxLayout(this);
    lblMessage =
        new QLabel(QStringLiteral("Please select the desired referring from the list: "), this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    main->addWidget(lblMessage);

    auto* filters = new QGridLayout;
    txtProviderETIN =
        addFilterBox(filters, this, 0, "Ref. Provider No:", "lblProviderETIN", "txtProviderETIN");
    txtLastName = addFilterBox(filters, this, 1, "Last Name:", "lblLastName", "txtLastName");
    txtFirstName = addFilterBox(filters, this, 2, "First Name:", "lblFirstName", "txtFirstName");
    btnClearFields = pickerButton(this, "btnClearFields", QStringLiteral("&Clear Fields"));
    filters->addWidget(btnClearFields, 1, 3);
    main->addLayout(filters);

    jsProviders = new grid::DataGrid(this);
    jsProviders->setObjectName(QStringLiteral("jsProviders"));
    // ProviderID is hidden but must stay column 0, because currentProviderId() reads the id by
    // that index.
    jsProviders->setColumns({{.key = "ProviderID", .caption = "ProviderID", .visible = false},
                             {.key = "ETIN", .caption = "Provider No.", .width = 106},
                             {.key = "LastName", .caption = "Last Name", .width = 156},
                             {.key = "FirstName", .caption = "First Name", .width = 157},
                             {.key = "MiddleName", .caption = "Middle Name", .visible = false}});
    setUpPickerGrid(jsProviders);
    main->addWidget(jsProviders, 1);

    auto* bottom = new QHBoxLayout;
    btnNew = pickerButton(this, "btnNew", QStringLiteral("Create &New Ref. Provider"));
    btnEdit = pickerButton(this, "btnEdit", QStringLiteral("&Edit Ref. Provider"));
    btnOk = pickerButton(this, "btnOk", QStringLiteral("&Ok"));
    btnOk->setDefault(true);
    btnCancel = pickerButton(this, "btnCancel", QStringLiteral("&Cancel"));
    bottom->addWidget(btnNew);
    bottom->addWidget(btnEdit);
    bottom->addStretch();
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    main->addLayout(bottom);

    // textChanged fires for setText() as well as for typing, so load(), clearFields() and
    // writeSharedFilters() reach the query through these same handlers. It stays silent when the
    // new text equals the old one.
    connect(txtProviderETIN, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (loaded_)
            guardHandler(this, [&] { numberChanged(t); });
    });
    for (QLineEdit* box : {txtFirstName, txtLastName})
        connect(box, &QLineEdit::textChanged, this, [this] {
            if (loaded_)
                guardHandler(this, [&] { RefreshReferringProviderList(); });
        });
    connectChoose(jsProviders, this, [this] { ChooseReferringProvider(); });
    connect(btnOk, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { ChooseReferringProvider(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(btnEdit, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { editProvider(); }); });
    connect(btnNew, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { newProvider(); }); });
    connect(btnClearFields, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { clearFields(); }); });
}

frmProviders::~frmProviders() = default;

bool frmProviders::browseMode() const
{
    return browse_;
}

void frmProviders::load()
{
    {
        // The blockers end with this block: the resets run no query, the real filter values below
        // do. The names get two spaces so that even an empty name from the claim differs from what
        // is there and sets off textChanged.
        const QSignalBlocker b0(txtProviderETIN), b1(txtLastName), b2(txtFirstName);
        txtProviderETIN->clear();
        txtLastName->setText(QStringLiteral("  "));
        txtFirstName->setText(QStringLiteral("  "));
    }
    btnOk->setVisible(true);
    btnCancel->setText(QStringLiteral("&Cancel"));
    jsProviders->clear();
    chosen_ = false;
    browse_ = false;
    // Must be set before the filters are written below, since the text handlers ignore changes
    // while it is false.
    loaded_ = true;
    const int refreshesBefore = refreshes_;

    // The marker is taken out of ProviderID so that it is not used as a number filter. A caller
    // has to set it again for each showing that is to browse.
    if (ProviderID == QLatin1String("@")) {
        ProviderID = QString("");
        btnOk->setVisible(false);
        btnCancel->setText(QStringLiteral("&Close"));
        browse_ = true;
    }
    txtProviderETIN->setText(ProviderID);
    const app::ClaimTabHooks& claim = context_.masterData.claim;
    const app::ClaimPickerContext ctx = claim.context ? claim.context() : app::ClaimPickerContext{};
    txtFirstName->setText(ctx.referringProviderFirstName);
    txtLastName->setText(ctx.referringProviderLastName);
    // Covers the case in which none of the three writes led to a query, so the grid is not left
    // empty for want of a signal.
    if (refreshes_ == refreshesBefore)
        RefreshReferringProviderList();
}

void frmProviders::showModal()
{
    load();
    txtProviderETIN->setFocus();
    txtProviderETIN->selectAll();
    context_.dialogs.run(*this);
    // The instance outlives the showing. From here on, changes to its boxes query nothing and
    // ChooseReferringProvider() returns at once.
    loaded_ = false;
    jsProviders->clear();
}

void frmProviders::numberChanged(const QString& text)
{
    // Emptying the number also drops the names. A name that was not empty refreshes through its
    // own handler first, so clearing the number beside two filled names queries three times; the
    // call below serves the case where both were already empty.
    if (text.isEmpty()) {
        txtFirstName->setText(QString(""));
        txtLastName->setText(QString(""));
    }
    RefreshReferringProviderList();
}

void frmProviders::RefreshReferringProviderList()
{
    // Returning before the counter moves lets load() tell a refresh that stopped here from one
    // that queried.
    if (cleanFilterBoxes({txtProviderETIN, txtFirstName, txtLastName}))
        return;
    ++refreshes_;
    // The texts are bound as values, and ESCAPE lets a pattern hold a literal % or _. A row whose
    // ETIN or name is NULL matches no LIKE, so it is missing even when the filters are empty.
    const db::Recordset rs = openConnection(context_).query(
        QStringLiteral("SELECT ProviderID, ETIN, FirstName, LastName FROM MasterProviders "
                       "WHERE ETIN LIKE ? ESCAPE '\\' AND FirstName LIKE ? ESCAPE '\\' AND "
                       "LastName LIKE ? ESCAPE '\\' AND "
                       "IsReferring <> 0 AND Active <> 0 ORDER BY LastName ASC"),
        {containsPattern(txtProviderETIN->text().trimmed()),
         startsWithPattern(txtFirstName->text().trimmed()),
         startsWithPattern(txtLastName->text().trimmed())});
    jsProviders->setRows(rs.fieldNames(), rs.rows());
    // With the first row current, Ok takes the first match by last name without a click in the
    // grid. Column 1 is used because column 0 is hidden.
    if (jsProviders->rowCount() > 0)
        jsProviders->setCurrentCell(0, 1);
}

QString frmProviders::currentProviderId() const
{
    const int row = jsProviders->currentRow();
    return row < 0 ? QString() : jsProviders->text(row, 0).trimmed();
}

void frmProviders::ChooseReferringProvider()
{
    // chosen_ keeps a second trigger in the same showing from loading the referrer twice; load()
    // resets it.
    if (!loaded_ || chosen_)
        return;
    // Browsing has nothing to hand over, so the choice opens the editor and the list stays open
    // for the next one.
    if (browse_) {
        editProvider();
        return;
    }
    const QString id = currentProviderId();
    if (id.isEmpty())
        return;
    chosen_ = true;
    ProviderID = id;
    if (const auto& loader = context_.masterData.claim.loadClaimReferrer)
        loader(id.toInt());
    close();
}

void frmProviders::editProvider()
{
    const QString id = currentProviderId();
    if (id.isEmpty())
        return;
    if (const auto& edit = context_.masterData.editReferringProvider)
        edit(id.toInt());
}

void frmProviders::newProvider()
{
    // The id 0 asks the editor for a new provider; editProvider() passes the id of the current
    // row.
    if (const auto& edit = context_.masterData.editReferringProvider)
        edit(0);
}

void frmProviders::clearFields()
{
    // If the number was filled, this write already empties both names through numberChanged(). The
    // two lines below matter when it was empty before.
    txtProviderETIN->setText(QString(""));
    txtFirstName->setText(QString(""));
    txtLastName->setText(QString(""));
    txtProviderETIN->setFocus();
}
