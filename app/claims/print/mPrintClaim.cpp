#include "app/claims/print/mPrintClaim.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/print/frmPrintCompsInfo.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "app/shell/mFormsDentSettings.h"
#include "app/shell/mGlobals.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"
#include "platform/print/ClaimFormData.h"
#include "platform/print/ClaimFormLayout.h"
#include "platform/print/ClaimFormRenderer.h"
#include "platform/print/PrinterDialog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPageSize>
#include <QPrinter>
#include <QWidget>

#include <memory>

namespace mPrintClaim {

namespace {

// The preprinted form's margins when the user has set none (all four 0).
constexpr double kDefaultTop = 0.49, kDefaultBottom = 0.02, kDefaultLeft = 0.24,
                 kDefaultRight = 0.2;

app::ModalRunner& modalRunner()
{
    static app::ModalRunner runner;
    return runner;
}

std::unique_ptr<QPrinter>& printerSlot()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

db::Connection& connection(app::AppContext& context)
{
    if (!context.connection)
        throw MvError(kObjectErrorBase, QStringLiteral("PrintClaim"),
                      QStringLiteral("The database is not open."));
    return *context.connection;
}

// Warnings of the print command carry the main window's caption.
void warn(app::IMainWindow* main, const QString& text)
{
    QWidget* owner = main ? main->widget() : nullptr;
    msgbox::MsgBox(text, msgbox::vbExclamation, owner ? owner->windowTitle() : QString(), owner);
}

// A claim with unsaved edits is saved before it prints: the form shows the stored
// claim, and a paper claim must not be locked as printed before its edits are kept.
bool savedBeforePrinting(app::AppContext& context, app::IMainWindow* main, qint32 claimId)
{
    app::CurrentClaim& claim = context.claim;
    if (!main || main->CurItemType != app::kViewClaimForm || claimId != claim.lngCurClaimID ||
        !claim.blnClaimChanged || claim.blnClaimReadOnly)
        return true;
    QWidget* owner = main->widget();
    const int answer = msgbox::MsgBox(
        QStringLiteral("The claim has changes that are not saved yet, and only a saved claim "
                       "can be printed.\r\nDo you want to save it now?"),
        msgbox::vbYesNo | msgbox::vbQuestion, owner ? owner->windowTitle() : QString(), owner);
    if (answer != msgbox::vbYes)
        return false;
    // This print follows the save; the save must not offer one of its own.
    app::FlagScope noSecondOffer(main->blnAskPrintAfterSave, false);
    return main->SaveClaim() && !claim.blnClaimChanged;
}

QPointF formOrigin(const print::ClaimFormLayout& layout, qint32 printFormType)
{
    if (printFormType == 1)
        return layout.origin();
    double top = 0, bottom = 0, left = 0, right = 0;
    mFormsDentSettings::ReadAdaMargins(top, bottom, left, right);
    if (top + bottom + left + right == 0) {
        top = kDefaultTop;
        bottom = kDefaultBottom;
        left = kDefaultLeft;
        right = kDefaultRight;
    }
    // The bottom and right margins keep the printable area's size in the options
    // dialog; the data moves with the top and left ones only.
    return {left, top};
}

void showComponentsInfo(QWidget* owner)
{
    frmPrintCompsInfo window(owner);
    modalRunner().run(window);
}

void printStoredClaim(app::AppContext& context, app::IMainWindow* main, qint32 claimId)
{
    const qint32 printFormType = main ? main->lngPrintFormType : 0;
    QString layoutFile;
    mFormsDentSettings::OpenSettings();
    try {
        layoutFile = mFormsDentSettings::PrintLayoutFile(printFormType);
    } catch (...) {
        mFormsDentSettings::CloseSettings();
        throw;
    }
    mFormsDentSettings::CloseSettings();

    const print::ClaimFormLayout layout = print::ClaimFormLayout::load(layoutFile);
    const QPointF origin = formOrigin(layout, printFormType);
    // The renderer reads the claim through the program's own connection: no credential
    // is handed to it.
    const print::ClaimFormData data = print::readClaimFormData(connection(context), claimId);

    QWidget* owner = main ? main->widget() : nullptr;
    ChoosePrinter(owner);
    print::printClaimForm(currentPrinter(), layout, data, origin);

    if (MarkPaperClaimPrinted(connection(context), claimId) && main)
        main->SetItemType(main->CurItemType);
}

} // namespace

QPrinter& currentPrinter()
{
    std::unique_ptr<QPrinter>& printer = printerSlot();
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setPageSize(QPageSize(QPageSize::Letter));
        printer->setDocName(QStringLiteral("Dental claim"));
        // The printer goes before the application does.
        qAddPostRoutine([] { printerSlot().reset(); });
    }
    return *printer;
}

void ChoosePrinter(QWidget* owner)
{
    if (!print::printerDialogService().choose(owner, currentPrinter()))
        throw MvError(kPrintCancelled, QStringLiteral("ChoosePrinter"),
                      QStringLiteral("Cancel was selected."));
}

bool MarkPaperClaimPrinted(db::Connection& c, qint32 claimId)
{
    const QVariant payer =
        c.scalar(QStringLiteral("SELECT p.PayerID FROM Claims c JOIN PayerInfo p "
                                "ON p.PayerInfoID = c.PayerID WHERE c.ClaimID = ?"),
                 {claimId});
    // No plan row: the claim is not a paper claim, whatever else it is.
    if (!payer.isValid() || payer.isNull() || payer.toLongLong() >= 0)
        return false;
    c.execute(QStringLiteral("UPDATE Claims SET Status = ?, StatusDate = ? "
                             "WHERE ClaimID = ? AND Status IN ('K', 'S', 'M')"),
              {QStringLiteral("M"), db::dateTimeValue(QDateTime::currentDateTime()), claimId});
    return true;
}

void PrintClaim(app::AppContext& context, qint32 lngClaimID)
{
    app::IMainWindow* main = app::mainWindow();
    qint32 claimId = lngClaimID;
    if (main && main->CurItemType == app::kViewTracking) {
        const auto& tracked = context.tracking.trackedClaimId;
        claimId = tracked ? tracked() : 0;
    }
    if (claimId == 0) {
        warn(main, QStringLiteral("Please select a claim before trying to use this option."));
        return;
    }
    if (!savedBeforePrinting(context, main, claimId))
        return;
    const qint64 lines =
        connection(context)
            .scalar(QStringLiteral("SELECT COUNT(*) FROM ClaimsDetails WHERE ClaimID = ?"),
                    {claimId})
            .toLongLong();
    if (lines == 0) {
        warn(main, QStringLiteral(
                       "A claim must have at least one saved line item before it can be printed."));
        return;
    }

    QWidget* owner = main ? main->widget() : nullptr;
    try {
        printStoredClaim(context, main, claimId);
    } catch (const MvError& e) {
        if (e.number() == kPrintCancelled)
            return;
        if (e.number() == print::kComponentMissing) {
            showComponentsInfo(owner);
            return;
        }
        mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbCritical,
                                  owner);
    } catch (const std::exception& e) {
        mCommon::ShowErrorMessage(0, QString(), QString::fromLocal8Bit(e.what()), QString(),
                                  msgbox::vbCritical, owner);
    }
}

void setModalRunner(std::function<void(QDialog&)> runner)
{
    modalRunner().set(std::move(runner));
}

} // namespace mPrintClaim
