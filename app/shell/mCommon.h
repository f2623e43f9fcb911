#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QWidget;

// Routines every window of the program uses.
namespace mCommon {

// The text of the standard error box, exactly as shown.
QString ErrorMessageText(qint32 number, const QString& source, const QString& description,
                         const QString& additionalInfo, const QString& supportText);

// The standard error box: the support text of the settings, the box title, `buttons` as
// given (critical or exclamation icon with OK). Returns when the user closes it.
void ShowErrorMessage(qint32 number, const QString& source, const QString& description,
                      const QString& additionalInfo, int buttons, QWidget* parent = nullptr);
// Runs `body`; an MvError or other exception that leaves it is shown in the standard error
// box with its description and the critical icon. False when one did.
bool ShowErrorsOf(const std::function<void()>& body, QWidget* parent = nullptr);

// Makes the standard error box the box of the handler guard: an error that reaches a
// window's handler is shown with its description and the critical icon.
void installErrorBox();

// Opens "<program folder>/MolvaraHelp.pdf" with the desktop's PDF reader.
void ShowHelpFile();
// How documents are opened; tests replace it. Returns false when nothing could open it.
void setUrlOpener(std::function<bool(const QUrl&)> opener);

// Puts the brand picture named by the label's "Tag" property on it; MvError when the
// file is missing or no picture.
void LoadBrandPicture(QLabel* pictureBox);
// The file name of a tag's picture; "" for a tag that names none.
QString BrandPictureFile(const QString& tag);

// The number format of amount columns for the decimals of NumOfDecimal: "Fixed" for 2,
// else "#." and the zeros.
QString RateFormat(qint32 numOfDecimal);

} // namespace mCommon
