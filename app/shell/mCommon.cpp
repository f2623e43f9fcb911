#include "app/shell/mCommon.h"

#include "app/shell/MessageBoxService.h"
#include "app/shell/mFormsDentSettings.h"
#include "app/shell/mGlobals.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "services/SettingsBracket.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>

namespace mCommon {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

std::function<bool(const QUrl&)>& urlOpener()
{
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
    return opener;
}

} // namespace

QString ErrorMessageText(qint32 number, const QString& source, const QString& description,
                         const QString& additionalInfo, const QString& supportText)
{
    QString text = QStringLiteral("ERROR: ") + kCrLf;
    if (number != 0)
        text += QStringLiteral("Number: ") + QString::number(number) + kCrLf;
    if (!source.isEmpty())
        text += QStringLiteral("Source: ") + source + kCrLf;
    if (!description.isEmpty())
        text += QStringLiteral("Description: ") + description + kCrLf;
    if (!additionalInfo.isEmpty())
        text += QStringLiteral("Additional Info: ") + additionalInfo + kCrLf;
    text += kCrLf;
    text += QStringLiteral("For additional assistance, please contact") + kCrLf;
    text += QStringLiteral("Marvoss EDI") + QStringLiteral(" Technical Support at: ") + kCrLf;
    text += kCrLf;
    text += supportText;
    return text;
}

void ShowErrorMessage(qint32 number, const QString& source, const QString& description,
                      const QString& additionalInfo, int buttons, QWidget* parent)
{
    // The box must show even when the settings cannot be opened at all.
    QString support =
        QString(mFormsDentSettings::kBuiltInErrContactMsg).replace("@vbCrLf@", "\r\n");
    try {
        services::SettingsBracket bracket;
        support = mFormsDentSettings::GetErrContactMsg();
    } catch (...) {
    }
    msgbox::MsgBox(ErrorMessageText(number, source, description, additionalInfo, support), buttons,
                   boxTitle(), parent);
}

bool ShowErrorsOf(const std::function<void()>& body, QWidget* parent)
{
    QString description;
    try {
        body();
        return true;
    } catch (const MvError& e) {
        description = e.description();
    } catch (const std::exception& e) {
        description = QString::fromLocal8Bit(e.what());
    }
    ShowErrorMessage(0, QString(), description, QString(), msgbox::vbCritical, parent);
    return false;
}

void installErrorBox()
{
    setErrorBoxHandler([](QWidget* parent, const MvError& error) {
        ShowErrorMessage(0, QString(), error.description(), QString(), msgbox::vbCritical, parent);
    });
}

void setUrlOpener(std::function<bool(const QUrl&)> opener)
{
    urlOpener() =
        opener ? std::move(opener) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void ShowHelpFile()
{
    try {
        const QString path =
            ProgramFolder() + QLatin1Char('/') + kAppShortName + QStringLiteral("Help.pdf");
        // The guide opens with whatever the desktop shows PDF documents with.
        if (!QFileInfo::exists(path)) {
            msgbox::MsgBox(QStringLiteral("The user guide was not found. It belongs in the file:") +
                               kCrLf + QDir::toNativeSeparators(path),
                           msgbox::vbInformation);
            return;
        }
        if (urlOpener()(QUrl::fromLocalFile(path)))
            return;
        msgbox::MsgBox(QStringLiteral("No program to show PDF documents could be started. The "
                                      "user guide is the file:") +
                           kCrLf + QDir::toNativeSeparators(path),
                       msgbox::vbInformation);
    } catch (const std::exception& e) {
        ShowErrorMessage(0, QString(), QString::fromLocal8Bit(e.what()), QString(),
                         msgbox::vbExclamation);
    }
}

QString BrandPictureFile(const QString& tag)
{
    static const struct
    {
        const char* tag;
        const char* suffix;
    } table[] = {{"HEADER", "_header.jpg"},
                 {"LOGINH", "_login.jpg"},
                 {"SPLASH", "_splash.jpg"},
                 {"POWERED", "_power.jpg"},
                 {"TITLE", "_title.jpg"}};
    for (const auto& row : table)
        if (tag == QLatin1String(row.tag))
            return QStringLiteral("MarvossClaim_Dent") + QLatin1String(row.suffix);
    return {};
}

void LoadBrandPicture(QLabel* pictureBox)
{
    const QString path = ProgramFolder() + QLatin1Char('/') +
                         BrandPictureFile(pictureBox->property("Tag").toString());
    if (!QFileInfo(path).isFile())
        throw MvError(53, QStringLiteral("LoadBrandPicture"),
                      QStringLiteral("File not found: ") + path);
    QPixmap picture;
    if (!picture.load(path))
        throw MvError(481, QStringLiteral("LoadBrandPicture"),
                      QStringLiteral("Invalid picture: ") + path);
    pictureBox->setPixmap(picture);
}

QString RateFormat(qint32 numOfDecimal)
{
    if (numOfDecimal == 2)
        return QStringLiteral("Fixed");
    return QStringLiteral("#.") + QString(std::max(0, numOfDecimal), QLatin1Char('0'));
}

} // namespace mCommon
