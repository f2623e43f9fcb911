#include "settings/CArdlow.h"

#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/text/AtomicFile.h"
#include "platform/text/Latin1.h"
#include "platform/text/Masking.h"
#include "platform/xml/Xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <dlfcn.h>
#include <mutex>
#include <optional>
#include <vector>

namespace {

const QString kFileName = QStringLiteral("Settings.kvs");
const QString kEmptyDocument = QStringLiteral("<Settings></Settings>");

constexpr int kErrSettingNotFound = kObjectErrorBase + 10;
constexpr int kErrLoad = kObjectErrorBase + 80;
// The runtime's numbers for a bad argument and for a file that cannot be read or written.
constexpr int kErrInvalidArgument = 5;
constexpr int kErrFileAccess = 75;

// Saves of other objects hold the lock only for a read and a rewrite of a small file.
constexpr int kLockWaitMs = 5000;

std::mutex rootsMutex;
std::optional<QString> injectedLibraryFolder;
std::optional<QString> injectedPerUserRoot;

MvError loadError(const QString& source)
{
    return MvError(kErrLoad, source, QStringLiteral("Settings file could not be loaded"));
}

QString libraryFolder()
{
    {
        std::lock_guard lock(rootsMutex);
        if (injectedLibraryFolder)
            return *injectedLibraryFolder;
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&libraryFolder), &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    return QDir::currentPath();
}

QString perUserRoot()
{
    {
        std::lock_guard lock(rootsMutex);
        if (injectedPerUserRoot)
            return *injectedPerUserRoot;
    }
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/VirtualStore");
}

// The per-user copy keeps the library folder's absolute path below the per-user root.
QString perUserPath(const QString& folder)
{
    return QDir::cleanPath(perUserRoot() + QLatin1Char('/') + QDir(folder).absolutePath() +
                           QLatin1Char('/') + kFileName);
}

QString serialise(const pugi::xml_document& doc)
{
    struct Writer : pugi::xml_writer
    {
        std::string out;
        void write(const void* data, size_t size) override
        {
            out.append(static_cast<const char*>(data), size);
        }
    } w;
    // An empty element is written as a pair of tags, so a new file holds exactly the
    // empty Settings document.
    doc.save(w, "",
             pugi::format_raw | pugi::format_no_declaration | pugi::format_no_empty_element_tags,
             pugi::encoding_utf8);
    return QString::fromStdString(w.out);
}

bool parseStored(pugi::xml_document& doc, const QByteArray& stored)
{
    return xml::loadText(doc, text::fromLatin1(text::mask(stored))) && doc.document_element();
}

struct Change
{
    QString key;
    std::optional<QString> value; // none: delete
};

void apply(pugi::xml_node root, const Change& c)
{
    const std::string key = xml::toUtf8(c.key);
    pugi::xml_node node = root.child(key.c_str());
    if (!c.value) {
        if (node)
            root.remove_child(node);
        return;
    }
    if (!node)
        node = xml::appendElement(root, c.key);
    xml::setText(node, *c.value);
}

// What a read of the file found: missing or empty files count as new ones.
struct FileState
{
    bool exists = false;
    QByteArray stored;
};

FileState readFile(const QString& path, const QString& source)
{
    FileState s;
    QFile f(path);
    if (!f.exists())
        return s;
    s.exists = true;
    if (!f.open(QIODevice::ReadOnly))
        throw MvError(kErrFileAccess, source, f.errorString() + QStringLiteral(": ") + path);
    s.stored = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw MvError(kErrFileAccess, source, f.errorString() + QStringLiteral(": ") + path);
    return s;
}

} // namespace

struct CArdlow::Impl
{
    QString settingsPath;
    QString pathInUse;
    pugi::xml_document doc;
    std::optional<MvError> failed;
    // Changes not yet in the file; a save that fails keeps them for the next one.
    std::vector<Change> pending;

    void load();
    void save();
    void change(Change c);
    QString resolvePath() const;
};

QString CArdlow::Impl::resolvePath() const
{
    if (!settingsPath.isEmpty())
        return settingsPath;
    const QString folder = libraryFolder();
    const QString shared = QDir(folder).filePath(kFileName);
    const QString perUser = perUserPath(folder);
    if (QFileInfo::exists(shared))
        return shared;
    if (QFileInfo::exists(perUser))
        return perUser;
    const QFileInfo folderInfo(folder);
    if (folderInfo.isDir() && folderInfo.isWritable())
        return shared;
    QDir().mkpath(QFileInfo(perUser).absolutePath());
    return perUser;
}

void CArdlow::Impl::load()
{
    if (!pathInUse.isEmpty()) {
        if (failed)
            throw *failed;
        return;
    }
    pathInUse = resolvePath();
    try {
        const FileState file = readFile(pathInUse, QStringLiteral("Settings.LoadDomFile"));
        if (file.stored.isEmpty()) {
            // A new or zero-length file starts as the empty document and is written at once.
            xml::loadText(doc, kEmptyDocument);
            save();
        } else if (!parseStored(doc, file.stored)) {
            throw loadError(QStringLiteral("Settings.LoadDomFile"));
        }
    } catch (const MvError& e) {
        doc.reset();
        failed = e;
        throw;
    }
}

void CArdlow::Impl::save()
{
    const QString source = QStringLiteral("Settings.SaveDomFile");
    QLockFile lock(pathInUse + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        const QString why = lock.error() == QLockFile::LockFailedError
                                ? QStringLiteral("Settings file is in use")
                                : QStringLiteral("Settings file cannot be locked");
        throw MvError(kErrFileAccess, source, why + QStringLiteral(": ") + pathInUse);
    }

    // Only this object's own changes go onto what is in the file now, so changes that other
    // objects saved after our load are kept.
    const FileState file = readFile(pathInUse, source);
    pugi::xml_document current;
    if (file.stored.isEmpty())
        xml::loadText(current, kEmptyDocument);
    else if (!parseStored(current, file.stored))
        throw loadError(source); // never overwrite a file we cannot read
    const pugi::xml_node root = current.document_element();
    for (const Change& c : pending)
        apply(root, c);

    QString error;
    const QByteArray stored = text::mask(text::toLatin1(serialise(current)));
    if (!text::atomicWrite(pathInUse, stored, !file.exists, &error))
        throw MvError(kErrFileAccess, source, error);
    pending.clear();
    doc.reset(current);
}

void CArdlow::Impl::change(Change c)
{
    load();
    apply(doc.document_element(), c);
    pending.push_back(std::move(c));
    save();
}

CArdlow::CArdlow() : d(std::make_unique<Impl>()) {}

CArdlow::~CArdlow() = default;

void CArdlow::SetMvSetting(const QString& setting, const QString& value)
{
    d->load();
    // A key that is no element name would make the file unreadable for everyone.
    if (!xml::isValidName(setting))
        throw MvError(kErrInvalidArgument, QStringLiteral("Settings.SetMvSetting"),
                      QStringLiteral("Invalid setting name: ") + setting);
    d->change({setting, value});
}

void CArdlow::DelMvSetting(const QString& setting)
{
    d->change({setting, std::nullopt});
}

QString CArdlow::GetMvSetting(const QString& setting)
{
    d->load();
    const std::string key = xml::toUtf8(setting);
    const auto node = d->doc.document_element().child(key.c_str());
    if (!node)
        throw MvError(kErrSettingNotFound, QStringLiteral("Settings.GetMvSetting"),
                      QStringLiteral("Setting not found: ") + setting);
    return xml::text(node);
}

void CArdlow::setSettingsPath(const QString& path)
{
    if (!d->pathInUse.isEmpty())
        return;
    if (path.endsWith(QLatin1Char('/')))
        d->settingsPath = path + kFileName;
    else if (!path.isEmpty() && QFileInfo(path).isDir())
        d->settingsPath = QDir(path).filePath(kFileName);
    else
        d->settingsPath = path;
}

QString CArdlow::SettingsPath() const
{
    return d->pathInUse;
}

void CArdlow::setDefaultRoots(const QString& libraryFolder, const QString& perUserRoot)
{
    std::lock_guard lock(rootsMutex);
    injectedLibraryFolder = libraryFolder;
    injectedPerUserRoot = perUserRoot;
}

void CArdlow::resetDefaultRoots()
{
    std::lock_guard lock(rootsMutex);
    injectedLibraryFolder.reset();
    injectedPerUserRoot.reset();
}

static RegisterClass<CArdlow> registerArdlow(QStringLiteral("Ardlow.CArdlow"),
                                             [] { return std::make_shared<CArdlow>(); });
