/*
 * Finds a member by number, name, payer and active state and hands him to the place MemberType
 * stands for: a part of the claim, the editor's insured boxes, or the editor itself. showModal()
 * calls load(), which arranges the window for the type and prefills the filters; filter changes
 * lead to RefreshMemberList(), which builds and runs one query. ChooseMember() passes on the
 * current row's MemberID and closes. loaded_ gates the handlers of the filter boxes, chosen_ lets
 * one choice through per showing, and refreshes_ tells load() whether a query has already run.
 */
#include "app/masterdata/members/frmMembers.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/IMasterData.h"
#include "app/masterdata/members/ContextServices.h"
#include "app/masterdata/members/EditorParts.h"
#include "app/masterdata/members/PickerParts.h"
#include "app/masterdata/members/SearchText.h"
#include "app/masterdata/members/frmAdminMembers.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "ui/zentiq/ucSearchCombo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace members;

namespace {

// From two blanks, writing an empty text still counts as a change and emits textChanged. The query
// trims the boxes, so the blanks themselves filter nothing.
const QString kTwoBlanks = QStringLiteral("  ");

// Puts a blank after each non-empty first or middle name, so a missing part leaves no double
// blank: "Ann", "" and "Lee" give "Ann Lee".
QString joinedName(const QString& first, const QString& middle, const QString& last)
{
    QString s;
    if (!first.isEmpty())
        s += first + QLatin1Char(' ');
    if (!middle.isEmpty())
        s += middle + QLatin1Char(' ');
    return s + last;
}

} // namespace

// Writes names into the shared list while it is loaded; each box that changes runs the query
// through textChanged. A list that is not loaded is left alone, since load() resets the boxes
// anyway.
void frmMembers::writeSharedFilters(const QString& firstName, const QString& lastName)
{
    frmMembers* list = existing();
    if (!list || !list->loaded_)
        return;
    list->txtFirstName->setText(firstName);
    list->txtLastName->setText(lastName);
}

// The write goes through memberNoChanged(), so an empty number also empties both name boxes.
void frmMembers::writeSharedMemberNo(const QString& memberNo)
{
    frmMembers* list = existing();
    if (list && list->loaded_)
        list->txtMemberNo->setText(memberNo);
}

frmMembers::frmMembers(app::AppContext& context, QWidget* parent)
    : QDialog(parent), context_(context)
{
    setUpPicker(this, QStringLiteral("frmMembers"), QStringLiteral("Members LookUp"));
    // 7200 x 6585 twips, wider by the column that names each number's payer.
    resize(700, 439);

    auto* main = new QVBoxLayout(this);
    lblMessage =
        new QLabel(QStringLiteral("Please select the desired member from the list: "), this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    main->addWidget(lblMessage);

    auto* top = new QGridLayout;
    lblPayer = new QLabel(QStringLiteral("Selected Payer:"), this);
    lblPayer->setObjectName(QStringLiteral("lblPayer"));
    lblPayerName = new QLabel(this);
    lblPayerName->setObjectName(QStringLiteral("lblPayerName"));
    lblInsured = new QLabel(QStringLiteral("Selected insured:"), this);
    lblInsured->setObjectName(QStringLiteral("lblInsured"));
    lblInsuredName = new QLabel(this);
    lblInsuredName->setObjectName(QStringLiteral("lblInsuredName"));
    QFont bold = lblPayerName->font();
    bold.setBold(true);
    lblPayerName->setFont(bold);
    lblInsuredName->setFont(bold);
    lblSelectPayer = new QLabel(QStringLiteral("Select a Payer:"), this);
    lblSelectPayer->setObjectName(QStringLiteral("lblSelectPayer"));
    cmbPayer = new ucSearchCombo(this);
    cmbPayer->setObjectName(QStringLiteral("cmbPayer"));
    top->addWidget(lblPayer, 0, 0);
    top->addWidget(lblPayerName, 0, 1);
    top->addWidget(lblInsured, 1, 0);
    top->addWidget(lblInsuredName, 1, 1);
    top->addWidget(lblSelectPayer, 2, 0);
    top->addWidget(cmbPayer, 2, 1);
    main->addLayout(top);

    auto* filters = new QGridLayout;
    txtMemberNo = addFilterBox(filters, this, 0, "Member No:", "lblMemberNo", "txtMemberNo");
    txtLastName = addFilterBox(filters, this, 1, "Last Name:", "lblLastName", "txtLastName");
    txtFirstName = addFilterBox(filters, this, 2, "First Name:", "lblFirstName", "txtFirstName");
    btnClearFields = pickerButton(this, "btnClearFields", QStringLiteral("&Clear Fields"));
    filters->addWidget(btnClearFields, 1, 3);
    main->addLayout(filters);

    jsMembers = new grid::DataGrid(this);
    jsMembers->setObjectName(QStringLiteral("jsMembers"));
    // The keys equal the column aliases of the query in RefreshMemberList(). MemberID must stay
    // first because currentMemberId() reads column 0, while SubsID is found by its key.
    jsMembers->setColumns({{.key = "MemberID", .caption = "MemberID", .visible = false},
                           {.key = "MemberNo", .caption = "Member No.", .width = 106},
                           {.key = "LastName", .caption = "Last Name", .width = 156},
                           {.key = "FirstName", .caption = "First Name", .width = 157},
                           {.key = "MiddleName", .caption = "Middle Name", .visible = false},
                           // A member has a number per payer: the row says whose it is.
                           {.key = "PayerName", .caption = "Payer", .width = 150},
                           {.key = "SubsID", .caption = "SubsID", .visible = false}});
    setUpPickerGrid(jsMembers);
    main->addWidget(jsMembers, 1);

    auto* bottom = new QHBoxLayout;
    auto* lblFilter = new QLabel(QStringLiteral("Filters:"), this);
    lblFilter->setObjectName(QStringLiteral("lblFilter"));
    optActive0 = new QRadioButton(QStringLiteral("Active"), this);
    optActive0->setObjectName(QStringLiteral("optActive(0)"));
    optActive1 = new QRadioButton(QStringLiteral("Inactive"), this);
    optActive1->setObjectName(QStringLiteral("optActive(1)"));
    btnNew = pickerButton(this, "btnNew", QStringLiteral(" &New Member"));
    btnEdit = pickerButton(this, "btnEdit", QStringLiteral("&Edit Member"));
    btnAddDep = pickerButton(this, "btnAddDep", QStringLiteral("&Add Dependent"));
    btnOk = pickerButton(this, "btnOk", QStringLiteral("&Ok"));
    // As the default button it answers Enter in a filter box, which takes the current row.
    btnOk->setDefault(true);
    btnCancel = pickerButton(this, "btnCancel", QStringLiteral("&Cancel"));
    bottom->addWidget(lblFilter);
    bottom->addWidget(optActive0);
    bottom->addWidget(optActive1);
    bottom->addStretch();
    for (QPushButton* b : {btnNew, btnEdit, btnAddDep, btnOk, btnCancel})
        bottom->addWidget(b);
    main->addLayout(bottom);

    // The loaded_ test keeps writes to the boxes from querying while the list is not in use.
    connect(txtMemberNo, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (loaded_)
            guardHandler(this, [&] { memberNoChanged(t); });
    });
    for (QLineEdit* box : {txtFirstName, txtLastName})
        connect(box, &QLineEdit::textChanged, this, [this] {
            if (loaded_)
                guardHandler(this, [&] { RefreshMemberList(); });
        });
    // A switch emits toggled from both buttons. Testing for the one that went on makes it cost a
    // single query.
    for (QRadioButton* opt : {optActive0, optActive1})
        connect(opt, &QRadioButton::toggled, this, [this](bool on) {
            if (on && loaded_)
                guardHandler(this, [&] { RefreshMemberList(); });
        });
    connect(cmbPayer, &ucSearchCombo::Change, this, [this] {
        guardHandler(this, [&] {
            // A value that is not a number becomes 0, which the query takes as any payer in the
            // types that show this box.
            lngPayerID = cmbPayer->DataValue().toInt();
            RefreshMemberList();
        });
    });
    connectChoose(jsMembers, this, [this] { ChooseMember(); });
    connect(btnOk, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { ChooseMember(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
    // These two need no guardHandler(), as editMember() catches and reports errors itself.
    connect(btnEdit, &QPushButton::clicked, this, [this] { editMember(false); });
    connect(btnAddDep, &QPushButton::clicked, this, [this] { editMember(true); });
    // A dependant has no dependants of its own.
    connect(jsMembers, &grid::DataGrid::currentRowChanged, this,
            [this] { btnAddDep->setEnabled(!currentIsDependant()); });
    connect(btnNew, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { newMember(); }); });
    connect(btnClearFields, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { clearFields(); }); });
}

frmMembers::~frmMembers() = default;

// Undoes what the last showing left behind. load() hides controls according to the type and the
// same window can be shown again, so whatever may have been hidden is made visible first.
void frmMembers::resetControls()
{
    for (QLineEdit* box : {txtMemberNo, txtLastName, txtFirstName}) {
        const QSignalBlocker block(box);
        box->setText(kTwoBlanks);
    }
    {
        const QSignalBlocker block(optActive0);
        // The other button goes off by itself, since radio buttons with the same parent exclude
        // each other. Its own signal is not blocked, but the handler ignores a button going off.
        optActive0->setChecked(true);
    }
    lblPayerName->setText(QStringLiteral("[payer name]"));
    lblInsuredName->setText(QStringLiteral("[insured name]"));
    for (QWidget* w : std::initializer_list<QWidget*>{lblPayer, lblPayerName, lblInsured,
                                                      lblInsuredName, lblSelectPayer, cmbPayer,
                                                      btnNew, btnEdit, btnAddDep, btnOk, btnCancel})
        w->setVisible(true);
    btnCancel->setText(QStringLiteral("&Cancel"));
    setWindowTitle(QStringLiteral("Members LookUp"));
    jsMembers->clear();
    chosen_ = false;
}

void frmMembers::load()
{
    resetControls();
    // Must be set before the boxes are written below: their handlers do nothing while it is false,
    // and it is those writes that normally fill the list.
    loaded_ = true;
    cmbPayer->setVisible(false);
    lblSelectPayer->setVisible(false);
    lblInsured->setVisible(false);

    // Compared at the end to tell whether a write below has already run the query.
    const int refreshesBefore = refreshes_;
    const app::ClaimTabHooks& claim = context_.masterData.claim;
    // Without a context hook an empty context stands in, so the names are empty and the payer id
    // converts to 0.
    const app::ClaimPickerContext ctx = claim.context ? claim.context() : app::ClaimPickerContext{};
    QString first, last;
    switch (MemberType) {
    // The three insured types differ only in whose data they take from the claim: 1 the primary
    // payer's, 3 the secondary's, 4 the tertiary's.
    case 1:
    case 3:
    case 4: {
        setWindowTitle(MemberType == 1   ? QStringLiteral("Insured LookUp")
                       : MemberType == 3 ? QStringLiteral("Secondary Insured LookUp")
                                         : QStringLiteral("Tertiary Insured LookUp"));
        const QString payer = MemberType == 1   ? ctx.primaryPayerId
                              : MemberType == 3 ? ctx.secondaryPayerId
                                                : ctx.tertiaryPayerId;
        lngPayerID = payer.toInt();
        lblPayerName->setText(MemberType == 1   ? ctx.primaryPlanText
                              : MemberType == 3 ? ctx.secondaryPlanText
                                                : ctx.tertiaryPlanText);
        lblInsuredName->clear();
        lblInsured->setVisible(false);
        first = MemberType == 1   ? ctx.insuredFirstName
                : MemberType == 3 ? ctx.secondaryInsuredFirstName
                                  : ctx.tertiaryInsuredFirstName;
        last = MemberType == 1   ? ctx.insuredLastName
               : MemberType == 3 ? ctx.secondaryInsuredLastName
                                 : ctx.tertiaryInsuredLastName;
        break;
    }
    // A patient is looked for among the dependants of the claim's insured, so the query needs
    // lngInsuredID besides the payer.
    case 2:
        setWindowTitle(QStringLiteral("Patient LookUp"));
        lngPayerID = ctx.primaryPayerId.toInt();
        lngInsuredID = ctx.insuredMemberId.toInt();
        lblPayerName->setText(ctx.primaryPlanText);
        lblInsured->setVisible(true);
        lblInsuredName->setText(
            joinedName(ctx.insuredFirstName, ctx.insuredMiddleName, ctx.insuredLastName));
        first = ctx.patientFirstName;
        last = ctx.patientLastName;
        break;
    // Type 5 picks an insured for the member editor and offers no editing. Type 6 is for
    // maintenance: it keeps the editing buttons, drops OK and turns Cancel into Close.
    case 5:
    case 6:
        setWindowTitle(QStringLiteral("Members LookUp"));
        for (QWidget* w : {lblPayer, lblPayerName, lblInsured, lblInsuredName})
            w->setVisible(false);
        if (MemberType == 5) {
            for (QWidget* w : {btnNew, btnEdit, btnAddDep})
                w->setVisible(false);
        } else {
            btnOk->setVisible(false);
            btnCancel->setText(QStringLiteral("&Close"));
        }
        lblSelectPayer->setVisible(true);
        cmbPayer->setVisible(true);
        LoadPayerSearchCombo();
        // Type 5 starts from the payer in the editor's insured boxes, type 6 from lngPayerID as it
        // stands.
        cmbPayer->setDataValue(MemberType == 5 ? editor().txtSubsIDPayerID->text()
                                               : QString::number(lngPayerID));
        break;
    default:
        break;
    }
    if (MemberType >= 1 && MemberType <= 4) {
        txtFirstName->setText(first);
        txtLastName->setText(last);
    }
    // An empty MemberNo is a change from the two blanks and so empties the name boxes too, by way
    // of memberNoChanged(). Two blanks change nothing and keep the names.
    txtMemberNo->setText(MemberNo);
    // No box changed: the list is still to be filled.
    if (refreshes_ == refreshesBefore)
        RefreshMemberList();
}

void frmMembers::showModal()
{
    load();
    txtMemberNo->setFocus();
    txtMemberNo->selectAll();
    context_.dialogs.run(*this);
    // From here on writeSharedFilters() and writeSharedMemberNo() pass this window by, and
    // ChooseMember() returns at once.
    loaded_ = false;
    jsMembers->clear();
}

void frmMembers::LoadPayerSearchCombo()
{
    fillPayerCombo(context_, cmbPayer, QStringLiteral("2500"));
}

void frmMembers::memberNoChanged(const QString& text)
{
    // Emptying the number empties the names as well. Each name that changes refreshes the list
    // through its own handler, so with both filled the query runs three times, counting the call
    // below.
    if (text.isEmpty()) {
        txtFirstName->setText(QString(""));
        txtLastName->setText(QString(""));
    }
    RefreshMemberList();
}

void frmMembers::RefreshMemberList()
{
    // Names are looked for as typed (O'BRIEN): the values are bound and escaped.
    ++refreshes_;
    // A member joined to several payers gives one row per number. DISTINCT merges only rows that
    // agree in every selected column.
    const bool distinct = MemberType == 5;
    QString sql = distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
    // The payer's name comes from a subquery rather than a join, so a number whose payer has no
    // Entities row is still listed, without a name.
    sql += QStringLiteral("M.MemberID AS MemberID, P.MemberNo AS MemberNo, M.FirstName AS "
                          "FirstName, M.LastName AS LastName, M.MiddleName AS MiddleName, "
                          "(SELECT E.AccountName FROM Entities E WHERE E.EntityID = P.PayerID) "
                          "AS PayerName, M.SubsID AS SubsID "
                          "FROM Members M, MemberNoXPayers P WHERE ");
    sql +=
        optActive1->isChecked() ? QStringLiteral("M.Active = 0") : QStringLiteral("M.Active <> 0");
    sql +=
        QStringLiteral(" AND P.MemberNo LIKE ? ESCAPE '\\' AND M.FirstName LIKE ? ESCAPE '\\' AND "
                       "M.LastName LIKE ? ESCAPE '\\' "
                       "AND M.MemberID = P.MemberID");
    // Values are bound by position: these three come first, and each case below must append its
    // own in the order of its question marks. The number may match anywhere, the names only from
    // their start.
    QVariantList params{containsPattern(txtMemberNo->text().trimmed()),
                        startsWithPattern(txtFirstName->text().trimmed()),
                        startsWithPattern(txtLastName->text().trimmed())};
    switch (MemberType) {
    // SubsID is 0 for a member who is an insured himself; a dependant holds the MemberID of his
    // insured there.
    case 1:
    case 3:
    case 4:
        sql += QStringLiteral(" AND P.PayerID = ? AND M.SubsID = 0");
        params << lngPayerID;
        break;
    case 2:
        sql += QStringLiteral(" AND P.PayerID = ? AND M.SubsID = ?");
        params << lngPayerID << lngInsuredID;
        break;
    case 5:
        // Payer 0 lets every payer through, which takes the same value twice, once per question
        // mark. The member open in the editor is left out, so he cannot be picked as his own
        // insured.
        sql += QStringLiteral(" AND M.SubsID = 0 AND (P.PayerID = ? OR ? = 0) AND M.MemberID <> ?");
        params << lngPayerID << lngPayerID << editor().MemberID;
        break;
    default:
        sql += QStringLiteral(" AND (P.PayerID = ? OR ? = 0)");
        params << lngPayerID << lngPayerID;
        break;
    }
    sql += QStringLiteral(" ORDER BY M.LastName ASC");
    const db::Recordset rs = openConnection(context_).query(sql, params);
    jsMembers->setRows(rs.fieldNames(), rs.rows());
    // Column 0 is hidden, so the cursor goes to the member number. Having a current row lets OK
    // and the edit buttons work right after a search.
    if (jsMembers->rowCount() > 0)
        jsMembers->setCurrentCell(0, 1);
    // Set here as well because the rows are new even where the current index stays the same. On an
    // empty list the button is enabled, but editMember() then opens nothing.
    btnAddDep->setEnabled(!currentIsDependant());
}

QString frmMembers::currentMemberId() const
{
    const int row = jsMembers->currentRow();
    // An empty string tells the callers that no row is current.
    return row < 0 ? QString() : jsMembers->text(row, 0).trimmed();
}

bool frmMembers::currentIsDependant() const
{
    // No current row counts as no dependant, and so does a NULL SubsID, which converts to 0.
    const int row = jsMembers->currentRow();
    return row >= 0 &&
           jsMembers->value(row, jsMembers->columnIndex(QStringLiteral("SubsID"))).toLongLong() !=
               0;
}

frmAdminMembers& frmMembers::editor()
{
    // An editor assigned to this list wins over the shared one, so type 5 reads from and writes to
    // that same instance.
    return memberEditor ? *memberEditor : frmAdminMembers::shared(context_);
}

void frmMembers::ChooseMember()
{
    // chosen_ is set before anything is delivered, so a second trigger during the same showing,
    // such as OK after a double click, cannot deliver the member twice.
    if (!loaded_ || chosen_)
        return;
    const QString id = currentMemberId();
    if (id.isEmpty())
        return;
    const qint32 memberId = id.toInt();
    chosen_ = true;
    const app::ClaimTabHooks& claim = context_.masterData.claim;
    // A hook that is not set is skipped, and the window closes all the same.
    const auto deliver = [&](const std::function<void(qint32, qint32)>& loader) {
        if (loader)
            loader(memberId, lngPayerID);
    };
    switch (MemberType) {
    case 1:
        deliver(claim.loadClaimInsured);
        break;
    case 2:
        deliver(claim.loadClaimPatient);
        break;
    case 3:
        deliver(claim.loadSecondaryInsured);
        break;
    case 4:
        deliver(claim.loadTertiaryInsured);
        break;
    case 5:
        editor().LoadEditorInsured(memberId, lngPayerID);
        break;
    case 6:
        // Choosing means editing here: the row opens in the editor, and the list closes once that
        // is done.
        editMember(false);
        break;
    default:
        break;
    }
    close();
}

void frmMembers::editMember(bool asDependant)
{
    try {
        const QString id = currentMemberId();
        if (!id.isEmpty() && !(asDependant && currentIsDependant())) {
            frmAdminMembers& ed = editor();
            // The ids decide what the editor does, so they must be set before showModal(). For row
            // 57, editing gives MemberID 57 and InsuredID 0; adding a dependant gives MemberID 0
            // and InsuredID 57.
            ed.InsuredID = asDependant ? id.toInt() : 0;
            ed.MemberID = asDependant ? 0 : id.toInt();
            ed.showModal();
        }
        // Runs after the editor has closed, so that a changed name or active state shows in the
        // list.
        RefreshMemberList();
    } catch (const std::exception& e) {
        // An MvError carries its own description; other exceptions have only what(), read in the
        // local 8-bit encoding.
        const auto* mv = dynamic_cast<const MvError*>(&e);
        mCommon::ShowErrorMessage(0, QStringLiteral("Editing Member"),
                                  mv ? mv->description() : QString::fromLocal8Bit(e.what()),
                                  QString(), msgbox::vbCritical, this);
    }
}

void frmMembers::newMember()
{
    frmAdminMembers& ed = editor();
    // Both ids are reset because the editor may be shared and would keep those of its last use.
    // Zero in both means a new member with no insured attached.
    ed.MemberID = 0;
    ed.InsuredID = 0;
    ed.showModal();
}

void frmMembers::clearFields()
{
    // With a number present, this write already empties both names through memberNoChanged(), and
    // the next two lines change nothing. They do the work when the number was empty before and no
    // signal came.
    txtMemberNo->setText(QString(""));
    txtFirstName->setText(QString(""));
    txtLastName->setText(QString(""));
    txtMemberNo->setFocus();
}
