/*
 * Edits one member: the insured, the personal data and the grid of member numbers by payer.
 * showModal() loads the form unless that is done, runs it and unloads it; load() fills it from
 * MemberID, from InsuredID for a new dependant, or with defaults. OK either deletes the member,
 * when the button's caption says so, or validates and saves. Two hidden boxes hold the insured's
 * ids as text, with "0" for none. The flags filling_, blnLoadingMember and AssingingInsured tell
 * the handlers what the program is doing while it changes the controls.
 */
#include "app/masterdata/members/frmAdminMembers.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/masterdata/members/ContextServices.h"
#include "app/masterdata/members/MemberChecks.h"
#include "app/masterdata/members/MemberNumbersGrid.h"
#include "app/masterdata/members/MemberStore.h"
#include "app/masterdata/members/PayerTypeAhead.h"
#include "app/masterdata/members/PickerParts.h"
#include "app/masterdata/members/UnsavedEdits.h"
#include "app/masterdata/members/frmCodeLookUp.h"
#include "app/masterdata/members/frmMembers.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "app/shell/mGlobals.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "ui/controls/DialogButtons.h"
#include "ui/controls/ucValuedCombo.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace members;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QColor kLockedColor(0xEC, 0xEC, 0xEC);

// Read only rather than disabled, so the text can still be selected and copied. Unlocking takes
// the base colour from the style's standard palette, because the box's own palette still holds the
// grey.
void setLockedLook(QLineEdit* box, bool locked)
{
    box->setReadOnly(locked);
    QPalette p = box->palette();
    p.setColor(QPalette::Base,
               locked ? kLockedColor : box->style()->standardPalette().color(QPalette::Base));
    box->setPalette(p);
}

} // namespace

frmAdminMembers::frmAdminMembers(app::AppContext& context, QWidget* parent)
    : EditorDialog(context, QStringLiteral("frmAdminMembers"), QStringLiteral("Member Management"),
                   parent)
{
    // The controls have to exist before the edits are watched, since UnsavedEdits hooks only what
    // it finds when it is made.
    buildControls();
    watchEdits();
}

frmAdminMembers::~frmAdminMembers() = default;

// Builds the three frames from top to bottom and connects this form's handlers after them, so
// setting up the controls does not run a handler on a half-built form.
void frmAdminMembers::buildControls()
{
    auto* main = new QVBoxLayout(this);

    fraClaimInsured = new QGroupBox(QStringLiteral("Insured"), this);
    fraClaimInsured->setObjectName(QStringLiteral("fraClaimInsured"));
    auto* gi = new QGridLayout(fraClaimInsured);
    cmbMemberInsuredRelation = new ucValuedCombo(fraClaimInsured);
    cmbMemberInsuredRelation->setObjectName(QStringLiteral("cmbMemberInsuredRelation"));
    txtInsuredID = members::namedLineEdit(fraClaimInsured, "txtInsuredID");
    txtInsuredID->setMaxLength(80);
    imgLookUpInsuredID = lookUpButton(fraClaimInsured, QStringLiteral("imgLookUpInsuredID"));
    txtInsuredLastName = members::namedLineEdit(fraClaimInsured, "txtInsuredLastName");
    txtInsuredFirstName = members::namedLineEdit(fraClaimInsured, "txtInsuredFirstName");
    txtInsuredMiddle = members::namedLineEdit(fraClaimInsured, "txtInsuredMiddle");
    txtInsuredMemberID = members::namedLineEdit(fraClaimInsured, "txtInsuredMemberID");
    txtSubsIDPayerID = members::namedLineEdit(fraClaimInsured, "txtSubsIDPayerID");
    // These two carry the ids behind the visible insured number: SaveMember() reads the link to
    // the insured from here, not from the number the user sees.
    txtInsuredMemberID->setVisible(false);
    txtSubsIDPayerID->setVisible(false);
    for (QLineEdit* e : {txtInsuredLastName, txtInsuredFirstName, txtInsuredMiddle})
        setLockedLook(e, true);
    gi->addWidget(new QLabel(QStringLiteral("Relation to Insured:"), fraClaimInsured), 0, 0);
    gi->addWidget(cmbMemberInsuredRelation, 0, 1, 1, 3);
    gi->addWidget(new QLabel(QStringLiteral("Insured ID Number:"), fraClaimInsured), 1, 0);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(txtInsuredID);
    idRow->addWidget(imgLookUpInsuredID);
    gi->addLayout(idRow, 1, 1, 1, 3);
    gi->addWidget(new QLabel(QStringLiteral("Name (Last/Org, First, Middle):"), fraClaimInsured), 2,
                  0);
    gi->addWidget(txtInsuredLastName, 2, 1);
    gi->addWidget(txtInsuredFirstName, 2, 2);
    gi->addWidget(txtInsuredMiddle, 2, 3);
    main->addWidget(fraClaimInsured);

    fraMember = new QGroupBox(QStringLiteral("Member:"), this);
    fraMember->setObjectName(QStringLiteral("fraMember"));
    auto* gm = new QGridLayout(fraMember);
    address = NameAddressFields::create(fraMember, QStringLiteral("Member"));
    txtMemberBirthDate = members::namedLineEdit(fraMember, "txtMemberBirthDate");
    imgLookUpMemberBirthDate = lookUpButton(fraMember, QStringLiteral("imgLookUpMemberBirthDate"));
    cmbMemberSex = new ucValuedCombo(fraMember);
    cmbMemberSex->setObjectName(QStringLiteral("cmbMemberSex"));
    txtWeight = members::namedLineEdit(fraMember, "txtWeight");
    chkPregnant = new QCheckBox(QStringLiteral("Is Pregnant?"), fraMember);
    chkPregnant->setObjectName(QStringLiteral("chkPregnant"));
    txtSSN = members::namedLineEdit(fraMember, "txtSSN");
    cmbEntityType = new ucValuedCombo(fraMember);
    cmbEntityType->setObjectName(QStringLiteral("cmbEntityType"));
    chkInfoRelease = new QCheckBox(QStringLiteral("Authorizes Information Release"), fraMember);
    chkInfoRelease->setObjectName(QStringLiteral("chkInfoRelease"));
    chkActive = new QCheckBox(QStringLiteral("Active"), fraMember);
    chkActive->setObjectName(QStringLiteral("chkActive"));
    txtNotes = new QPlainTextEdit(fraMember);
    txtNotes->setObjectName(QStringLiteral("txtNotes"));
    txtNotes->setFixedHeight(48);

    int r = 0;
    // From here on ++r opens a new grid row and a plain r stays on the row opened last.
    r = address.addRows(gm, fraMember, r);
    gm->addWidget(new QLabel(QStringLiteral("Birth Date (mm/dd/yyyy) :"), fraMember), ++r, 0);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(txtMemberBirthDate);
    dateRow->addWidget(imgLookUpMemberBirthDate);
    gm->addLayout(dateRow, r, 1);
    gm->addWidget(new QLabel(QStringLiteral("Sex:"), fraMember), r, 2);
    gm->addWidget(cmbMemberSex, r, 3);
    gm->addWidget(new QLabel(QStringLiteral("Weight:"), fraMember), ++r, 0);
    auto* weightRow = new QHBoxLayout;
    weightRow->addWidget(txtWeight);
    weightRow->addWidget(new QLabel(QStringLiteral("Lbs."), fraMember));
    gm->addLayout(weightRow, r, 1);
    gm->addWidget(chkPregnant, r, 2, 1, 2);
    gm->addWidget(new QLabel(QStringLiteral("Social Security Number:"), fraMember), ++r, 0);
    gm->addWidget(txtSSN, r, 1);
    gm->addWidget(new QLabel(QStringLiteral("Entity Type:"), fraMember), r, 2);
    gm->addWidget(cmbEntityType, r, 3);
    gm->addWidget(chkInfoRelease, ++r, 0, 1, 2);
    gm->addWidget(chkActive, r, 2, 1, 2);
    gm->addWidget(new QLabel(QStringLiteral("Notes/Observations:"), fraMember), ++r, 0);
    gm->addWidget(txtNotes, r, 1, 1, 3);
    main->addWidget(fraMember);

    fraPayersMemberNos = new QGroupBox(QStringLiteral("Member Number for Payers:"), this);
    fraPayersMemberNos->setObjectName(QStringLiteral("fraPayersMemberNos"));
    auto* gp = new QVBoxLayout(fraPayersMemberNos);
    // The grid gets a function instead of a number because MemberID changes after the grid is
    // built, for one when SaveMember() takes over the saved id.
    numbers_ = new MemberNumbersGrid(
        context_, [this] { return MemberID; }, fraPayersMemberNos);
    // Four rows in sight; more scroll. The whole window stays within a 768-pixel screen
    // with its title bar and a task bar.
    numbers_->setFixedHeight(120);
    gp->addWidget(numbers_);
    main->addWidget(fraPayersMemberNos);

    main->addLayout(okCancelRow(this, btnOk, btnCancel));
    // The window follows its layout's size hint and cannot be resized by the user.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Change handling
    connect(cmbMemberInsuredRelation, &ucValuedCombo::ValueChanged, this,
            [this](const QString& v) { guardHandler(this, [&] { relationChanged(v); }); });
    connect(cmbMemberSex, &ucValuedCombo::ValueChanged, this,
            [this](const QString& v) { guardHandler(this, [&] { sexChanged(v); }); });
    // textChanged fires for setText() as well as for typing. A number written by the program
    // therefore also resets the ids and names, which decides the order of the writes in
    // LoadEditorInsured().
    connect(txtInsuredID, &QLineEdit::textChanged, this, [this] {
        if (!filling_)
            insuredNumberTyped();
    });
    connect(imgLookUpInsuredID, &QToolButton::clicked, this,
            [this] { guardHandler(this, [&] { insuredLookUp(); }); });
    connect(imgLookUpMemberBirthDate, &QToolButton::clicked, this,
            [this] { guardHandler(this, [&] { dateLookUp(); }); });
    // toggled fires for setChecked() too, so filling_ keeps the reset of the form from reaching
    // the question in activeClicked().
    connect(chkActive, &QCheckBox::toggled, this, [this] {
        if (!filling_)
            activeClicked();
    });
    connect(btnOk, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { okClicked(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });
    for (QLineEdit* e : {txtInsuredID, txtMemberBirthDate})
        e->installEventFilter(this);
    connectStateLookUp(txtMemberState, imgLookUpMemberState);
}

bool frmAdminMembers::eventFilter(QObject* watched, QEvent* event)
{
    // F5 opens the look-up of either box, Enter only that of the insured number. Returning true
    // ends the key press here, so Enter does not go on to the dialog, where it could press a
    // default button.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == txtInsuredID && (enter || key == Qt::Key_F5)) {
            guardHandler(this, [&] { insuredLookUp(); });
            return true;
        }
        if (watched == txtMemberBirthDate && key == Qt::Key_F5) {
            guardHandler(this, [&] { dateLookUp(); });
            return true;
        }
    }
    return EditorDialog::eventFilter(watched, event);
}

// Brings the form to the state of a new, active member without an insured. It runs at the start of
// each load, because the same window can be shown again with the last member's texts still in it.
void frmAdminMembers::resetControls()
{
    filling_ = true;
    for (QGroupBox* frame : {fraClaimInsured, fraMember})
        for (QLineEdit* e : frame->findChildren<QLineEdit*>()) {
            const QSignalBlocker block(e);
            e->clear();
        }
    {
        // The key log sits outside the two frames cleared above. Its change would refilter the
        // payer list, which load() does itself with an empty text.
        const QSignalBlocker block(numbers_->typeAhead()->keyLogBox());
        numbers_->typeAhead()->keyLogBox()->clear();
    }
    txtNotes->clear();
    // The loop above left these boxes empty, but "no insured" is the text "0": ValidateMember()
    // compares with "0", and an empty box would pass there as an insured.
    txtInsuredMemberID->setText(QStringLiteral("0"));
    txtSubsIDPayerID->setText(QStringLiteral("0"));
    setLockedLook(txtInsuredID, true);
    imgLookUpInsuredID->setEnabled(false);
    chkPregnant->setChecked(false);
    // A new member keeps this tick and is saved with "Y". The box is disabled for the user, but
    // LoadMember() can still set it from the record.
    chkInfoRelease->setChecked(true);
    chkInfoRelease->setEnabled(false);
    chkActive->setChecked(true);
    btnOk->setText(QStringLiteral("&Ok"));
    filling_ = false;
}

// Fills the form for the MemberID and InsuredID set beforehand. Errors are shown here and not
// passed on, so the caller goes on to show the form either way.
void frmAdminMembers::load()
{
    resetControls();
    // Raised before the work starts, so that unload() tidies up after a load that failed halfway
    // as well.
    loaded_ = true;
    try {
        btnOk->setText(QStringLiteral("&Ok"));
        AssingingInsured = false;
        // Clears what an earlier unload() could not remove because it had no database.
        discardPendingNumbers(openConnection(context_));
        numbers_->FilterPayerDropDown(QString());
        FillCodeCombo(context_, cmbMemberSex, QStringLiteral("<SEX>"), QStringLiteral("Sex"));
        FillCodeCombo(context_, cmbEntityType, QStringLiteral("<ENTITY TYPE>"),
                      QStringLiteral("EntityTypes"));
        FillCodeCombo(context_, cmbMemberInsuredRelation,
                      QStringLiteral("<PATIENT RELATIONSHIP TO INSURED>"),
                      QStringLiteral("PatientRelationShipToInsured"));
        cmbEntityType->setValue(QStringLiteral("1"));
        // The rows come first: attaching a new dependant's insured adds its "?" rows to
        // them.
        BindMemberNumbersGrid();
        // MemberID comes first: 7 loads member 7 whatever InsuredID holds. With MemberID 0 and
        // InsuredID 12 the form starts a dependant of member 12, and with both 0 a member with
        // relation "18", the one relation that needs no insured.
        if (MemberID > 0) {
            LoadMember();
        } else if (InsuredID != 0) {
            // Left empty on purpose: ValidateMember() refuses an empty relation, so the user has
            // to choose how the dependant is related.
            cmbMemberInsuredRelation->setValue(QString(""));
            // With the flag up, LoadEditorInsured() also brings in the insured's address and
            // payers. It has to come down again, or a later call for a stored member would do the
            // same.
            AssingingInsured = true;
            // Payer 0 means none chosen yet; ValidateMember() puts the grid's first payer in its
            // place.
            LoadEditorInsured(InsuredID, 0);
            AssingingInsured = false;
        } else {
            cmbMemberInsuredRelation->setValue(QStringLiteral("18"));
        }
        edits_->reset();
    } catch (const std::exception& e) {
        // The exception may have come while the flag was up.
        AssingingInsured = false;
        // An MvError brings its own description; any other exception has only what(), taken as
        // text in the local encoding.
        const auto* mv = dynamic_cast<const MvError*>(&e);
        mCommon::ShowErrorMessage(0, QStringLiteral("Loading Edit Member Form"),
                                  mv ? mv->description() : QString::fromLocal8Bit(e.what()),
                                  QString(), msgbox::vbCritical, this);
    }
}

// Runs the editor from load to unload and returns when the user has closed it.
void frmAdminMembers::showModal()
{
    // A caller may have run load() already and changed the form since; loading again would wipe
    // that out.
    if (!loaded_)
        load();
    context_.dialogs.run(*this);
    // After a successful OK this finds loaded_ already down and returns at once, since okClicked()
    // unloads by itself. It does the work when the editor was cancelled or closed.
    unload();
}

void frmAdminMembers::unload()
{
    if (!loaded_)
        return;
    // Lowered before the rest, so a repeated call does nothing and the next showModal() loads
    // afresh.
    loaded_ = false;
    hide();
    AssingingInsured = false;
    try {
        discardPendingNumbers(openConnection(context_));
    } catch (const MvError&) {
        // Nothing to tidy without a database; the next opening tidies again.
    }
    numbers_->grid()->clear();
}

void frmAdminMembers::BindMemberNumbersGrid()
{
    numbers_->BindMemberNumbersGrid();
}

void frmAdminMembers::LoadMember()
{
    try {
        const auto m = loadMember(openConnection(context_), MemberID);
        // With no record under this id the form keeps the defaults that load() has set.
        if (!m)
            return;
        // Written before the insured is read, so the stored link stays in place when
        // LoadEditorInsured() returns early, be it for an id below 1 or for an insured it cannot
        // find.
        txtInsuredMemberID->setText(QString::number(m->subsId));
        txtSubsIDPayerID->setText(QString::number(m->subsIdPayerId));
        // AssingingInsured is down here, so this fills in the insured's number and names only. The
        // address and the payer rows stay the member's own.
        LoadEditorInsured(m->subsId, m->subsIdPayerId);
        // Comes after the insured: for "18" relationChanged() sets the ids back to "0" and empties
        // the names, while any other relation leaves them and unlocks the number box.
        cmbMemberInsuredRelation->setValue(m->relCond);
        txtSSN->setText(m->ssn);
        cmbEntityType->setValue(QString::number(m->entityType));
        address.show(*m);
        txtMemberBirthDate->setText(m->birthDate.isValid() ? m->birthDate.toString("MM/dd/yyyy")
                                                           : QString());
        // Set before the pregnancy tick, so the tick shown is the record's own, whatever
        // sexChanged() has done to the box.
        cmbMemberSex->setValue(m->sex);
        // A missing weight shows as an empty box and not as 0; a stored one is written in the
        // default locale's number format.
        txtWeight->setText(m->weight.isNull() ? QString()
                                              : QLocale().toString(m->weight.toDouble()));
        chkPregnant->setChecked(m->pregnancyInd == QLatin1String("Y"));
        chkInfoRelease->setChecked(m->infoReleaseCode == QLatin1String("Y"));
        // An inactive record unticks the box, and that fires toggled. The flag keeps
        // activeClicked() from asking whether to keep or remove a member who is only being loaded.
        blnLoadingMember = true;
        chkActive->setChecked(m->active);
        blnLoadingMember = false;
        txtNotes->setPlainText(m->notes);
        showTextsFromStart(this);
    } catch (const MvError& e) {
        blnLoadingMember = false;
        mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbCritical,
                                  this);
    }
}

// Relation "18" goes without an insured: the ids return to "0", the names are emptied, and the
// number box and its look-up are locked. Any other value opens both and keeps what they hold.
void frmAdminMembers::relationChanged(const QString& value)
{
    if (value == QLatin1String("18")) {
        txtInsuredMemberID->setText(QStringLiteral("0"));
        txtSubsIDPayerID->setText(QStringLiteral("0"));
        txtInsuredFirstName->clear();
        txtInsuredLastName->clear();
        txtInsuredMiddle->clear();
        setLockedLook(txtInsuredID, true);
        imgLookUpInsuredID->setEnabled(false);
    } else {
        setLockedLook(txtInsuredID, false);
        imgLookUpInsuredID->setEnabled(true);
    }
}

// Any value but "F", the empty one included, disables the pregnancy box and drops a tick set
// earlier.
void frmAdminMembers::sexChanged(const QString& value)
{
    const bool female = value == QLatin1String("F");
    chkPregnant->setEnabled(female);
    if (!female)
        chkPregnant->setChecked(false);
}

// Otherwise the names of the insured found before would stand beside a different number, and a
// save would still link the member to the old one.
void frmAdminMembers::insuredNumberTyped()
{
    // A typed number counts only once a look-up has found its member.
    txtInsuredMemberID->setText(QStringLiteral("0"));
    txtSubsIDPayerID->setText(QStringLiteral("0"));
    txtInsuredFirstName->clear();
    txtInsuredLastName->clear();
    txtInsuredMiddle->clear();
}

// Runs the member picker on top of this form, starting from the number typed so far. The flag is
// up while the picker is open, so a LoadEditorInsured() call made in that time takes over address
// and payers as well.
void frmAdminMembers::insuredLookUp()
{
    AssingingInsured = true;
    try {
        frmMembers picker(context_, this);
        picker.MemberType = 5;
        picker.MemberNo = txtInsuredID->text();
        picker.memberEditor = this;
        picker.showModal();
    } catch (...) {
        // The flag must not outlive the picker; the exception then goes on to the guardHandler()
        // around this call.
        AssingingInsured = false;
        throw;
    }
    // The "?" rows went into the grid's copy, next to the rows typed so far.
    AssingingInsured = false;
    // Texts set by the program raise no textEdited, so UnsavedEdits would not notice the new
    // insured by itself.
    edits_->markChanged();
}

// Shows member memberId as the insured. While an insured is being assigned it also offers his
// address and adds his payers to the grid. An id below 1 means no insured and changes nothing, and
// one that is not found gives a warning and leaves the form as it was.
void frmAdminMembers::LoadEditorInsured(qint32 memberId, qint32 payerId)
{
    if (memberId < 1)
        return;
    db::Connection& c = openConnection(context_);
    const auto insured = readInsured(c, memberId, payerId);
    if (!insured) {
        warn(context_,
             QStringLiteral("Insured ID#: ") + QString::number(memberId) +
                 QStringLiteral(" information not found in database."),
             this);
        return;
    }
    // The number first: typing into it resets the ids and names below.
    txtInsuredID->setText(insured->memberNo);
    txtInsuredMemberID->setText(QString::number(insured->memberId));
    // The payer comes from the caller, not from the record read; it goes in after the number,
    // whose change has just set this box to "0".
    txtSubsIDPayerID->setText(QString::number(payerId));
    txtInsuredFirstName->setText(insured->firstName);
    txtInsuredLastName->setText(insured->lastName);
    txtInsuredMiddle->setText(insured->middleName);
    // A stored member stops here, with number and names filled in.
    if (!AssingingInsured)
        return;
    // The address is taken without asking when the first address line is empty or only blanks. The
    // question comes up only when there is a typed line to overwrite.
    bool useAddress = true;
    if (!txtMemberAddress1->text().trimmed().isEmpty())
        useAddress =
            messageBox(context_,
                       QStringLiteral("Do you want to use the insured address for "
                                      "this dependent?"),
                       msgbox::vbYesNo | msgbox::vbQuestion, kAppTitle, this) == msgbox::vbYes;
    if (useAddress) {
        txtMemberAddress1->setText(insured->addressLine1);
        txtMemberAddress2->setText(insured->addressLine2);
        txtMemberCity->setText(insured->city);
        txtMemberState->setText(insured->state);
        txtMemberZipCode->setText(insured->zipCode);
    }
    // Done whether or not the address was taken over.
    numbers_->addPendingPayers(memberPayers(c, memberId));
}

// PickDate() writes into the box from code, which raises no textEdited, so the text before and
// after tells whether there is an edit. Choosing the same date again marks nothing.
void frmAdminMembers::dateLookUp()
{
    const QString before = txtMemberBirthDate->text();
    if (app::IMainWindow* main = app::mainWindow())
        main->PickDate(txtMemberBirthDate);
    if (txtMemberBirthDate->text() != before)
        edits_->markChanged();
}

// Settles what unticking Active means for a stored member. Yes leaves the box unticked, so the
// member is saved as inactive; No on a member without links arms the button for deletion; the
// other answers tick the box again.
void frmAdminMembers::activeClicked()
{
    try {
        // Every change of the box first takes back an earlier choice to delete, so ticking Active
        // again makes OK a plain save.
        btnOk->setText(QStringLiteral("&Ok"));
        // A new member has no links to look up, and ticking the box needs no question.
        if (MemberID == 0 || blnLoadingMember || chkActive->isChecked())
            return;
        const MemberLinks links = memberLinks(openConnection(context_), MemberID);
        QStringList lines;
        int style = msgbox::vbQuestion;
        if (!links.any()) {
            lines << QStringLiteral("No claims were found for this member.") << QString()
                  << QStringLiteral("Click 'Yes' to keep this member as Inactive, ")
                  << QStringLiteral("Click 'No' to completely remove this member ")
                  << QStringLiteral("from the database and click 'Cancel' to keep ")
                  << QStringLiteral("this record as Active.");
            style |= msgbox::vbYesNoCancel;
        } else {
            // Claims take precedence in the wording: with 3 claims and 2 dependants only the 3
            // claims are named, and the closing sentence below follows the same test.
            if (links.claims > 0)
                lines << QStringLiteral("Number of claims found for this member: ") +
                             QString::number(links.claims);
            else
                lines << QStringLiteral("Number of dependents found for this member: ") +
                             QString::number(links.dependants);
            lines << QString() << QStringLiteral("Click 'Yes' to keep this member as Inactive, ")
                  << QStringLiteral("Click 'No' to keep this record as Active. ") << QString()
                  << QStringLiteral("This member cannot be removed from the database");
            lines << (links.claims > 0
                          ? QStringLiteral("while some claims are associated to his/her.")
                          : QStringLiteral("while some dependents have him/her as their insured."));
            style |= msgbox::vbYesNo;
        }
        const int answer = messageBox(context_, lines.join(kCrLf), style,
                                      QStringLiteral("Deactivate or remove?"), this);
        if (answer == msgbox::vbYes)
            return;
        // No has two meanings: without links it asks for removal, with links it keeps the member
        // active. That is why the answer alone does not decide.
        if (answer == msgbox::vbNo && !links.any()) {
            btnOk->setText(QStringLiteral("&Delete"));
            return;
        }
        // This fires toggled and enters the method again; the second pass resets the caption and
        // returns at the isChecked() test.
        chkActive->setChecked(true);
    } catch (const MvError& e) {
        mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbExclamation,
                                  this);
    }
}

// The caption carries the choice made in activeClicked(): "&Delete" removes the member, anything
// else saves. A step that fails returns early and leaves the editor open with its contents.
void frmAdminMembers::okClicked()
{
    if (btnOk->text() == QLatin1String("&Delete")) {
        if (!DeleteMember())
            return;
        messageBox(context_, QStringLiteral("Member Deleted Successfully."), msgbox::vbInformation,
                   QString(), this);
        frmMembers::writeSharedFilters(QString(""), QString(""));
    } else {
        // The row being edited goes into the grid first, because validation counts the rows and
        // the save collects the grid's changes.
        if (!numbers_->commitRow())
            return;
        if (!ValidateMember() || !SaveMember())
            return;
        messageBox(context_, QStringLiteral("Member Saved Successfully."), msgbox::vbInformation,
                   QString(), this);
        // Hands over the names just saved, in capitals; a deletion hands over empty texts, as its
        // member is gone.
        frmMembers::writeSharedFilters(txtMemberFirstName->text().toUpper(),
                                       txtMemberLastName->text().toUpper());
    }
    frmMembers::writeSharedMemberNo(QString(""));
    // Has to come before close(), or confirmClose() would still find edits and ask about changes
    // that are already saved or deleted.
    edits_->reset();
    close();
    unload();
}

// Stops at the first rule that fails. It also puts the form in order for SaveMember(): hyphens
// leave the SSN, given names are emptied for entity type "2", and a missing payer of the insured
// is filled in.
bool frmAdminMembers::ValidateMember()
{
    const auto refuse = [this](bool ok, const QString& message, QWidget* focus) {
        return check(ok, message, focus);
    };
    if (!address.validateAddress(context_, QStringLiteral("Member"), QStringLiteral("member"),
                                 refuse))
        return false;
    if (!mFormValidation::ValidateTextField(txtMemberBirthDate, "Member Birthdate", kDate, 10, true,
                                            -1))
        return false;
    if (!check(!cmbMemberSex->ValueText().isEmpty(),
               QStringLiteral("Please select the member sex."), cmbMemberSex))
        return false;
    // An SSN written the usual way (123-45-6789) is the nine digits it shows.
    if (const QString typed = txtSSN->text(); typed.contains(u'-'))
        txtSSN->setText(QString(typed).remove(u'-'));
    if (!mFormValidation::ValidateTextField(txtWeight, "Member Weight", kNumber, 3, false, -1) ||
        !mFormValidation::ValidateTextField(txtSSN, "Member Social Security Number", kNumber, 9,
                                            false, -1))
        return false;
    // The SSN may be left out, but a typed one needs nine digits: 12345678 is too short, and
    // 12345.678 has nine characters but a point among them.
    const QString ssn = txtSSN->text();
    if (!check(ssn.isEmpty() || (ssn.size() == 9 && isAllDigits(ssn)),
               QStringLiteral("The member Member Social Security Number field length must be 9 "
                              "digits."),
               txtSSN))
        return false;
    if (!check(!cmbEntityType->ValueText().isEmpty(),
               QStringLiteral("Please select the member entity type."), cmbEntityType))
        return false;
    // Given names typed before the type was changed to "2" are dropped here and so never saved;
    // other types must pass the check of their given names.
    if (cmbEntityType->ValueText() == QLatin1String("2")) {
        txtMemberFirstName->clear();
        txtMemberMiddleName->clear();
    } else if (!address.validateGivenNames(QStringLiteral("Member"))) {
        return false;
    }
    if (!check(!cmbMemberInsuredRelation->ValueText().isEmpty(),
               QStringLiteral("Please select the member relationship to the insured."),
               cmbMemberInsuredRelation))
        return false;
    // A number that was typed but not looked up fails here, since insuredNumberTyped() has left
    // the id at "0".
    if (!check(cmbMemberInsuredRelation->ValueText() == QLatin1String("18") ||
                   txtInsuredMemberID->text() != QLatin1String("0"),
               QStringLiteral("Please select the insured for this member."), txtInsuredID))
        return false;
    if (!mFormValidation::ValidateTextField(txtNotes, "Notes/Observations", kText, 1000, false, -1))
        return false;
    if (!check(numbers_->rowCount() > 0,
               QStringLiteral("Please specify at least a Member No. with one Payer."),
               numbers_->grid()))
        return false;
    if (!check(!numbers_->hasUnnumberedRow(),
               QStringLiteral("Please specify the Member No. for each Payer."), numbers_->grid()))
        return false;
    // Comes last because firstPayer() needs the row that the check above has made certain. An
    // empty or unreadable text also gives 0 in toInt() and is replaced the same way.
    if (txtSubsIDPayerID->text().toInt() == 0)
        txtSubsIDPayerID->setText(QString::number(numbers_->firstPayer()));
    return true;
}

// Gathers the form into one record and saves it together with the grid's changes. An error is
// shown here, and false tells okClicked() to keep the editor open.
bool frmAdminMembers::SaveMember()
{
    try {
        MemberRecord m;
        m.memberId = MemberID;
        m.subsId = txtInsuredMemberID->text().toInt();
        m.subsIdPayerId = txtSubsIDPayerID->text().toInt();
        m.relCond = cmbMemberInsuredRelation->ValueText();
        m.ssn = txtSSN->text();
        m.entityType = cmbEntityType->ValueText().toInt();
        address.collect(m);
        m.birthDate = mFormValidation::DateFromMDY(txtMemberBirthDate->text());
        m.sex = cmbMemberSex->ValueText();
        // Text that is no number leaves the weight null instead of 0. A whole weight is stored as
        // an integer: 150 goes in as 150, while 150.5 rounds to 151, differs from it and stays a
        // double.
        const bool numeric = mFormValidation::IsNumberText(txtWeight->text());
        const double weight = mFormValidation::NumberFromText(txtWeight->text());
        if (numeric)
            m.weight = weight == qRound(weight) ? QVariant(qRound(weight)) : QVariant(weight);
        m.pregnancyInd = chkPregnant->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
        m.country = QString("");
        m.infoReleaseCode = chkInfoRelease->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
        m.active = chkActive->isChecked();
        m.notes = txtNotes->toPlainText();
        saveMember(openConnection(context_), m, numbers_->pendingChanges());
        // Taken over before acceptChanges(), because the grid asks for MemberID through the
        // function it was given.
        MemberID = m.memberId;
        // Reached only after a successful save; if saveMember() throws, the grid's changes stay
        // pending for the next try.
        numbers_->acceptChanges();
        return true;
    } catch (const MvError& e) {
        mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbCritical,
                                  this);
        return false;
    }
}

// On an error the message is shown here and false returned; the button then keeps its "&Delete"
// caption, so OK tries the deletion again.
bool frmAdminMembers::DeleteMember()
{
    try {
        deleteMember(openConnection(context_), MemberID);
        return true;
    } catch (const MvError& e) {
        mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbCritical,
                                  this);
        return false;
    }
}
