#include "clearinghouse/CCatalog.h"

#include "clearinghouse/CCatalogCallback.h"
#include "clearinghouse/CatalogFormat.h"
#include "clearinghouse/EnvelopeFormat.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/text/Guid.h"
#include "platform/xml/Xml.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <pugixml.hpp>

namespace clearinghouse {
void registerClasses()
{
    ObjectRegistry::instance().add(QStringLiteral("QlvCatalog.CCatalog"), typeid(ICCatalog), [] {
        return std::shared_ptr<void>(
            std::static_pointer_cast<ICCatalog>(std::make_shared<CCatalog>()));
    });
}
} // namespace clearinghouse

namespace {
const bool registered = (clearinghouse::registerClasses(), true);
} // namespace

CCatalog::CCatalog() = default;
CCatalog::~CCatalog() = default;

bool CCatalog::SendFile(const QString& filePath, int docId, const QString& rowDelimiter,
                        std::shared_ptr<CCatalogCallback> callback)
{
    if (busy_)
        return false;
    busy_ = true;
    callback_ = std::move(callback);
    path_ = filePath;
    docId_ = docId;
    rowDelimiter_ = rowDelimiter;
    text_.clear();
    chunks_.clear();
    nextChunk_ = 0;
    file_ = std::make_unique<QFile>(filePath);
    schedule(&CCatalog::filterStep);
    return true;
}

void CCatalog::schedule(void (CCatalog::*step)())
{
    QTimer::singleShot(0, &context_, [this, step] {
        // The listener may let go of the sender inside an event; it lives to the step's end.
        const auto keep = shared_from_this();
        (this->*step)();
    });
}

void CCatalog::stop(const QString& message)
{
    busy_ = false;
    file_.reset();
    text_.clear();
    chunks_.clear();
    const auto callback = callback_;
    callback_.reset();
    if (callback)
        callback->raiseError(message);
}

bool CCatalog::failed(const std::optional<MvError>& error, bool cancel)
{
    if (error) {
        stop(error->description());
        return true;
    }
    if (cancel) {
        stop(QStringLiteral("The sending of the catalog was cancelled."));
        return true;
    }
    return false;
}

void CCatalog::filterStep()
{
    bool cancel = false;
    if (!file_->isOpen()) {
        if (!file_->open(QIODevice::ReadOnly)) {
            stop(QStringLiteral("The catalog cannot be read: ") + path_ + QStringLiteral(" (") +
                 file_->errorString() + QLatin1Char(')'));
            return;
        }
        total_ = file_->size();
        if (const auto error = callback_->raiseStartFilter(total_, cancel); failed(error, cancel))
            return;
        schedule(&CCatalog::filterStep);
        return;
    }

    const QByteArray block = file_->read(kReadBlock);
    if (file_->error() != QFileDevice::NoError) {
        stop(QStringLiteral("The catalog cannot be read: ") + path_ + QStringLiteral(" (") +
             file_->errorString() + QLatin1Char(')'));
        return;
    }
    text_ += block;
    const qint64 read = text_.size();
    if (!block.isEmpty()) {
        const double percent =
            total_ > 0 ? qMin(100.0, 100.0 * double(read) / double(total_)) : 100.0;
        if (const auto error = callback_->raiseFilterProgress(read, percent, cancel);
            failed(error, cancel))
            return;
        schedule(&CCatalog::filterStep);
        return;
    }

    file_.reset();
    if (failed(callback_->raiseFilterCompletion(read), false))
        return;
    const QStringList records = rows();
    text_.clear();
    if (records.isEmpty()) {
        stop(QStringLiteral("The catalog holds no records: ") + path_);
        return;
    }

    // Cut the records into chunks; the number of chunks is known before the first goes.
    QList<QStringList> groups(1);
    int chars = 0;
    for (const QString& row : records) {
        if (chars >= catalogformat::kChunkChars) {
            groups.append(QStringList());
            chars = 0;
        }
        groups.last() << row;
        chars += int(row.size());
    }
    const QString token = text::newGuidText();
    const QString name = QFileInfo(path_).fileName();
    for (int i = 0; i < groups.size(); ++i) {
        pugi::xml_document doc;
        auto root = xml::appendElement(doc, QString::fromLatin1(catalogformat::kRoot));
        xml::setAttr(root, QString::fromLatin1(catalogformat::kDocID), QString::number(docId_));
        xml::setAttr(root, QString::fromLatin1(catalogformat::kFileName), name);
        xml::setAttr(root, QString::fromLatin1(catalogformat::kFileToken), token);
        xml::setAttr(root, QString::fromLatin1(catalogformat::kBlock), QString::number(i + 1));
        xml::setAttr(root, QString::fromLatin1(catalogformat::kBlocks),
                     QString::number(groups.size()));
        xml::setAttr(root, QString::fromLatin1(catalogformat::kRows),
                     QString::number(groups[i].size()));
        for (const QString& row : groups[i])
            root.append_child(catalogformat::kRow).text().set(row.toUtf8().constData());
        chunks_ << xml::saveText(root);
    }
    schedule(&CCatalog::chunkStep);
}

QStringList CCatalog::rows() const
{
    // Catalogs are text of the system's code page.
    QString text = QString::fromLatin1(text_);
    text.replace(QChar(0), QLatin1Char(' '));
    QString delimiter = envelope::rowDelimiterFor(rowDelimiter_);
    if (delimiter.isEmpty() || delimiter.size() > envelope::kMaxRowDelimiter)
        delimiter = QStringLiteral("\n");
    QStringList out;
    for (QString row : text.split(delimiter)) {
        // A record may still carry the line end that follows a segment terminator.
        while (!row.isEmpty() &&
               (row.front() == QLatin1Char('\r') || row.front() == QLatin1Char('\n')))
            row.remove(0, 1);
        while (!row.isEmpty() &&
               (row.back() == QLatin1Char('\r') || row.back() == QLatin1Char('\n')))
            row.chop(1);
        if (!row.trimmed().isEmpty())
            out << row;
    }
    return out;
}

void CCatalog::chunkStep()
{
    const int block = nextChunk_ + 1;
    const int blocks = int(chunks_.size());
    bool cancel = false;
    if (const auto error = callback_->raiseSendChunk(chunks_[nextChunk_], block, blocks, cancel);
        failed(error, cancel))
        return;
    if (!busy_)
        return;
    if (++nextChunk_ < blocks) {
        schedule(&CCatalog::chunkStep);
        return;
    }
    busy_ = false;
    chunks_.clear();
    const auto callback = callback_;
    callback_.reset();
    callback->raiseSendComplete();
}
