#include "connector/mLocalFiles.h"

#include "platform/com/MvError.h"
#include "platform/text/AtomicFile.h"
#include "platform/text/Guid.h"
#include "platform/text/Masking.h"
#include "platform/text/OsVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace mLocalFiles {

namespace {

QString& folderOverride()
{
    static QString folder;
    return folder;
}

QString ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ownFolder), &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    return QDir::currentPath();
}

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

bool readBytes(const QString& path, QByteArray& bytes, QString* error)
{
    QFile file(path);
    if (!file.exists()) {
        if (error)
            *error = QStringLiteral("File not found: ") + path;
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The file %1 cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    bytes = file.readAll();
    return true;
}

struct ByteWriter : pugi::xml_writer
{
    QByteArray out;
    void write(const void* data, size_t size) override
    {
        out.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
};

} // namespace

QString MaskText(const QString& text)
{
    return text::maskText(text);
}

void MaskDataFile(const QString& fileName, bool mask)
{
    Q_UNUSED(mask); // the transformation is its own inverse
    QByteArray bytes;
    QString error;
    if (!readBytes(fileName, bytes, &error))
        throw MvError(53, QStringLiteral("MaskDataFile"), error);
    if (!text::atomicWrite(fileName, text::mask(bytes), true, &error))
        throw MvError(75, QStringLiteral("MaskDataFile"), error);
}

QString GetOSVersionText()
{
    return text::osVersionText();
}

QString NewGuidString()
{
    return text::newGuidText();
}

QString LibraryFolder()
{
    const QString& over = folderOverride();
    return withSlash(QDir::cleanPath(over.isEmpty() ? ownFolder() : over));
}

void SetLibraryFolder(const QString& folder)
{
    folderOverride() = folder;
}

QString FoldersFile()
{
    return LibraryFolder() + QStringLiteral("Folders.qlv");
}

QString ServersFile()
{
    return LibraryFolder() + QStringLiteral("Servers.qlv");
}

bool loadMaskedXml(pugi::xml_document& doc, const QString& path, QString* error)
{
    doc.reset();
    QByteArray bytes;
    if (!readBytes(path, bytes, error))
        return false;
    const QByteArray clear = text::mask(bytes);
    const auto result = doc.load_buffer(clear.constData(), static_cast<size_t>(clear.size()),
                                        pugi::parse_default, pugi::encoding_latin1);
    if (!result || !doc.document_element()) {
        doc.reset();
        if (error)
            *error = QStringLiteral("The file %1 holds no XML document (%2).")
                         .arg(path, QString::fromUtf8(result.description()));
        return false;
    }
    return true;
}

void saveMaskedXml(const pugi::xml_document& doc, const QString& path, const QString& source)
{
    ByteWriter w;
    // Latin-1 text says so, for any reader that would take it for UTF-8.
    bool declared = false;
    for (const auto& child : doc.children())
        declared = declared || child.type() == pugi::node_declaration;
    if (!declared)
        w.out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    doc.save(w, "\t", pugi::format_default | (declared ? 0 : pugi::format_no_declaration),
             pugi::encoding_latin1);
    QString error;
    if (!text::atomicWrite(path, text::mask(w.out), true, &error))
        throw MvError(75, source, error);
}

} // namespace mLocalFiles
