#include "settings/CArdlow.h"

#include "settings/LibraryFolder.h"

#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/text/AtomicFile.h"
#include "platform/text/Latin1.h"
#include "platform/text/Masking.h"
#include "platform/xml/Xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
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

MvError loadError(const QString& source, const QString& why = QString())
{
    return MvError(kErrLoad, source,
                   QStringLiteral("Settings file could not be loaded") +
                       (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
}

// The per-user copy keeps the library folder's absolute path below the per-user root.
QString perUserPath(const QString& folder)
{
    return QDir::cleanPath(ardlow::perUserRoot() + QLatin1Char('/') + QDir(folder).absolutePath() +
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

// why: set only for a document nested too deep; a text that is no XML needs no detail.
bool parseStored(pugi::xml_document& doc, const QByteArray& stored, QString* why = nullptr)
{
    const QString plain = text::fromLatin1(text::mask(stored));
    if (!xml::loadText(doc, plain, nullptr, std::numeric_limits<int>::max()))
        return false;
    if (!xml::checkDepth(doc, why)) {
        doc.reset();
        return false;
    }
    return doc.document_element();
}

// The first character that the Latin-1 file cannot hold, or null.
QChar outsideLatin1(const QString& s)
{
    for (const QChar c : s)
        if (c.unicode() > 0xFF)
            return c;
    return {};
}

// The system's reason why nothing can be written in folder (a full disk, a file system
// gone read-only), or empty when a small write goes through.
QString writeFailureReason(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/.Settings.kvs.XXXXXX"));
    std::string name(path.constData());
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    QString reason;
    if (::write(fd, "x", 1) != 1 || ::fsync(fd) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    ::unlink(name.c_str());
    return reason;
}

// The lock of a save: "Settings.kvs.lock" held with flock. The kernel drops it when its holder
// exits or dies, so a file left by a killed process holds no one up; nothing is synced, since
// the lock file carries no data. The holder removes the file before letting go, and a locker
// that finds its file gone or replaced on taking the lock opens the new one instead.
class SaveLock
{
public:
    enum Result { Locked, InUse, Failed };

    explicit SaveLock(const QString& lockPath) : path_(QFile::encodeName(lockPath)) {}
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;
    ~SaveLock()
    {
        if (fd_ < 0)
            return;
        if (locked_)
            ::unlink(path_.constData());
        ::close(fd_);
    }

    Result tryLock(int waitMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        auto pause = std::chrono::microseconds(200);
        for (;;) {
            if (fd_ < 0) {
                fd_ = ::open(path_.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
                if (fd_ < 0)
                    return Failed;
            }
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                if (holdsNamedFile()) {
                    locked_ = true;
                    return Locked;
                }
                ::close(fd_); // the previous holder removed it as we waited
                fd_ = -1;
                continue;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return Failed;
            if (std::chrono::steady_clock::now() >= deadline)
                return InUse;
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(20000));
        }
    }

private:
    bool holdsNamedFile() const
    {
        struct stat opened
        {
        };
        struct stat named
        {
        };
        return ::fstat(fd_, &opened) == 0 && ::stat(path_.constData(), &named) == 0 &&
               named.st_ino == opened.st_ino && named.st_dev == opened.st_dev;
    }

    QByteArray path_;
    int fd_ = -1;
    bool locked_ = false;
};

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

// Many changes at once (a clearinghouse-settings update brings thousands): each key is
// found through one index instead of a walk over every setting.
void applyAll(pugi::xml_node root, const std::vector<Change>& changes)
{
    if (changes.size() < 8) {
        for (const Change& c : changes)
            apply(root, c);
        return;
    }
    QHash<QString, pugi::xml_node> index;
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        const QString name = xml::name(n);
        if (index.contains(name)) { // a file edited by hand: keep child()'s first-match rule
            for (const Change& c : changes)
                apply(root, c);
            return;
        }
        index.insert(name, n);
    }
    for (const Change& c : changes) {
        auto it = index.find(c.key);
        pugi::xml_node node = it == index.end() ? pugi::xml_node() : *it;
        if (!c.value) {
            if (node) {
                root.remove_child(node);
                index.erase(it);
            }
            continue;
        }
        if (!node) {
            node = xml::appendElement(root, c.key);
            index.insert(c.key, node);
        }
        xml::setText(node, *c.value);
    }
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
    void change(std::vector<Change> changes);
    QString resolvePath() const;
};

QString CArdlow::Impl::resolvePath() const
{
    if (!settingsPath.isEmpty())
        return settingsPath;
    const QString folder = ardlow::libraryFolder();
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
        } else if (QString why; !parseStored(doc, file.stored, &why)) {
            throw loadError(QStringLiteral("Settings.LoadDomFile"), why);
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
    const QString lockPath = pathInUse + QStringLiteral(".lock");
    SaveLock lock(lockPath);
    if (const SaveLock::Result r = lock.tryLock(kLockWaitMs); r != SaveLock::Locked) {
        QString why = QStringLiteral("Settings file is in use");
        if (r == SaveLock::Failed) {
            why = writeFailureReason(QFileInfo(pathInUse).absolutePath());
            if (why.isEmpty())
                why = QStringLiteral("Settings file cannot be locked");
        }
        throw MvError(kErrFileAccess, source, why + QStringLiteral(": ") + pathInUse);
    }

    // Only this object's own changes go onto what is in the file now, so changes that other
    // objects saved after our load are kept.
    const FileState file = readFile(pathInUse, source);
    pugi::xml_document current;
    if (file.stored.isEmpty())
        xml::loadText(current, kEmptyDocument);
    else if (QString why; !parseStored(current, file.stored, &why))
        throw loadError(source, why); // never overwrite a file we cannot read
    applyAll(current.document_element(), pending);

    QString error;
    const QByteArray stored = text::mask(text::toLatin1(serialise(current)));
    if (!text::atomicWrite(pathInUse, stored, !file.exists, &error))
        throw MvError(kErrFileAccess, source,
                      error.contains(pathInUse) ? error : error + QStringLiteral(": ") + pathInUse);
    pending.clear();
    doc.reset(current);
}

void CArdlow::Impl::change(std::vector<Change> changes)
{
    load();
    applyAll(doc.document_element(), changes);
    pending.insert(pending.end(), std::make_move_iterator(changes.begin()),
                   std::make_move_iterator(changes.end()));
    save();
}

namespace {

// A key that is no element name would make the file unreadable for everyone, and a
// character outside Latin-1 would come back as "?".
void checkSetting(const QString& setting, const QString& value)
{
    const QString source = QStringLiteral("Settings.SetMvSetting");
    if (!xml::isValidName(setting))
        throw MvError(kErrInvalidArgument, source,
                      QStringLiteral("Invalid setting name: ") + setting);
    for (const QString* text : {&setting, &value})
        if (const QChar c = outsideLatin1(*text); !c.isNull())
            throw MvError(kErrInvalidArgument, source,
                          QStringLiteral("The setting %1 cannot hold the character \"%2\" "
                                         "(U+%3): settings keep Latin-1 text only")
                              .arg(setting, QString(c))
                              .arg(c.unicode(), 4, 16, QLatin1Char('0')));
}

} // namespace

CArdlow::CArdlow() : d(std::make_unique<Impl>()) {}

CArdlow::~CArdlow() = default;

void CArdlow::SetMvSetting(const QString& setting, const QString& value)
{
    d->load();
    checkSetting(setting, value);
    d->change({{setting, value}});
}

void CArdlow::SetMvSettings(const QList<std::pair<QString, QString>>& settings)
{
    d->load();
    std::vector<Change> changes;
    changes.reserve(size_t(settings.size()));
    for (const auto& [setting, value] : settings) {
        checkSetting(setting, value);
        changes.push_back({setting, value});
    }
    if (!changes.empty())
        d->change(std::move(changes));
}

void CArdlow::DelMvSetting(const QString& setting)
{
    d->change({{setting, std::nullopt}});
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
    ardlow::setRoots(libraryFolder, perUserRoot);
}

void CArdlow::resetDefaultRoots()
{
    ardlow::resetRoots();
}

static RegisterClass<CArdlow> registerArdlow(QStringLiteral("Ardlow.CArdlow"),
                                             [] { return std::make_shared<CArdlow>(); });
