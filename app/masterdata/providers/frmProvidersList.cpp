#include "app/masterdata/providers/frmProvidersList.h"
#include "app/masterdata/members/EditorParts.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/claims/CurrentClaim.h"
#include "app/masterdata/members/ContextServices.h"
#include "app/masterdata/providers/ProviderStore.h"
#include "app/masterdata/providers/frmAdminProviders.h"
#include "platform/com/HandlerGuard.h"
#include "platform/grid/DataGrid.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmProvidersList::frmProvidersList(app::AppContext& context, QWidget* parent)
    : QDialog(parent), context_(context)
{
    members::setUpWindow(this, QStringLiteral("frmProvidersList"),
                         QStringLiteral("Billing and Rendering Providers"));

    auto* main = new QVBoxLayout(this);
    lblMessage =
        new QLabel(QStringLiteral("Please select the desired provider from the list: "), this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    main->addWidget(lblMessage);

    jsProviders = new grid::DataGrid(this);
    jsProviders->setObjectName(QStringLiteral("jsProviders"));
    jsProviders->setMinimumSize(440, 220);
    jsProviders->setColumns({
        {.key = "ProviderID",
         .caption = "ProviderID",
         .kind = grid::ColumnKind::Number,
         .visible = false},
        {.key = "ETIN", .caption = "Provider No.", .width = 106},
        {.key = "LastName", .caption = "Last Name", .width = 156},
        {.key = "FirstName", .caption = "First Name", .width = 157},
    });
    jsProviders->setReadOnly(true);
    jsProviders->setKeyColumn(0);
    main->addWidget(jsProviders);

    btnNew = new QPushButton(QStringLiteral("Create &New Provider"), this);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnEdit = new QPushButton(QStringLiteral("&Edit Provider"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNew);
    buttons->addWidget(btnEdit);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    main->addLayout(buttons);

    connect(btnNew, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { newProvider(); }); });
    connect(btnEdit, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { editProvider(); }); });
    connect(btnClose, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { closeClicked(); }); });
    connect(jsProviders, &grid::DataGrid::rowDoubleClicked, this,
            [this] { guardHandler(this, [&] { editProvider(); }); });
    connect(jsProviders, &grid::DataGrid::keyDown, this, [this](int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            guardHandler(this, [&] { editProvider(); });
    });
}

frmProvidersList::~frmProvidersList() = default;

void frmProvidersList::showModal()
{
    guardHandler(this, [&] { RefreshProviderList(); });
    context_.dialogs.run(*this);
    jsProviders->clear();
}

void frmProvidersList::RefreshProviderList()
{
    // The query's fields are matched to the grid's columns by name.
    jsProviders->setRows({QStringLiteral("ProviderID"), QStringLiteral("ETIN"),
                          QStringLiteral("FirstName"), QStringLiteral("LastName")},
                         providers::listProviders(members::openConnection(context_)));
}

void frmProvidersList::editProvider()
{
    const int row = jsProviders->currentRow();
    if (row < 0)
        return;
    const QVariant id = jsProviders->value(row, 0);
    if (id.isNull() || id.toString().trimmed().isEmpty())
        return;
    openEditor(id.toInt());
}

void frmProvidersList::newProvider()
{
    openEditor(0);
}

void frmProvidersList::openEditor(qint32 providerId)
{
    frmAdminProviders editor(context_, this);
    editor.ProviderID = providerId;
    editor.showModal();
    RefreshProviderList();
}

void frmProvidersList::closeClicked()
{
    if (context_.claim.blnClaimChanged)
        app::ifOffered(context_.claimTabs.loadProviderCombos);
    if (const auto& prepare = context_.eligibility.prepareEligibilityPanel)
        prepare();
    close();
}
