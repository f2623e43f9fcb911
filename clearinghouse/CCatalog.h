#pragma once

#include "clearinghouse/ICCatalog.h"
#include "platform/com/MvError.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class QFile;

// Sends one catalog file in chunks (clearinghouse/CatalogFormat.h): reads it block by
// block (the filter, with its progress), cuts its records into chunks and hands one chunk
// to the callback per turn of the event loop, then reports completion. A cancel or an error
// of the listener at any step ends the sending with OnError, so the listener always hears
// how it ended.
class CCatalog : public ICCatalog, public std::enable_shared_from_this<CCatalog>
{
public:
    // The filter reads this many bytes per step.
    static constexpr qint64 kReadBlock = 64 * 1024;

    CCatalog();
    ~CCatalog() override;
    bool SendFile(const QString& filePath, int docId, const QString& rowDelimiter,
                  std::shared_ptr<CCatalogCallback> callback) override;

private:
    void schedule(void (CCatalog::*step)());
    void filterStep();
    void chunkStep();
    void stop(const QString& message);
    bool failed(const std::optional<MvError>& error, bool cancel);
    QStringList rows() const;

    QObject context_; // ends the pending steps with the object
    std::shared_ptr<CCatalogCallback> callback_;
    std::unique_ptr<QFile> file_;
    QString path_;
    int docId_ = 0;
    QString rowDelimiter_;
    QByteArray text_;
    qint64 total_ = 0;
    QStringList chunks_;
    int nextChunk_ = 0;
    bool busy_ = false;
};
