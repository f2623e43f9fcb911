#include "clearinghouse/CCatalogCallback.h"
#include "clearinghouse/CatalogFormat.h"
#include "clearinghouse/ICCatalog.h"

#include "platform/com/ObjectRegistry.h"
#include "platform/xml/Xml.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pugixml.hpp>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

struct Recorder : CCatalogCallbackEvents
{
    QStringList events;
    QStringList chunks;
    QString cancelAt;
    QString throwAt;
    bool ended = false;
    std::shared_ptr<ICCatalog>* releaseOnError = nullptr;

    void check(const QString& event, bool& cancel)
    {
        cancel = event == cancelAt;
        if (event == throwAt)
            throw MvError(kObjectErrorBase + 100, "CFileTransfer->SendCatalog",
                          "Error Sending Catalog\r\n");
    }
    void OnStartFilter(qint64 total, bool& cancel) override
    {
        events << QString("start %1").arg(total);
        check("start", cancel);
    }
    void OnFilterProgress(qint64 read, double percent, bool& cancel) override
    {
        events << QString("progress %1 %2").arg(read).arg(int(percent));
        check("progress", cancel);
    }
    void OnFilterCompletion(qint64 read) override { events << QString("filtered %1").arg(read); }
    void SendChunk(const QString& chunk, int block, int total, bool& cancel) override
    {
        events << QString("chunk %1/%2").arg(block).arg(total);
        chunks << chunk;
        check(QString("chunk %1").arg(block), cancel);
    }
    void SendComplete() override
    {
        events << "complete";
        ended = true;
    }
    void OnError(const QString& message) override
    {
        events << "error " + message.trimmed();
        ended = true;
        if (releaseOnError)
            releaseOnError->reset();
    }
};

class Catalog : public ::testing::Test
{
protected:
    QString writeFile(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    void send(const QString& path, const QString& delimiter = "2")
    {
        callback->setListener(&recorder);
        sender = CreateObject<ICCatalog>("QlvCatalog.CCatalog");
        ASSERT_TRUE(sender->SendFile(path, 12, delimiter, callback));
        EXPECT_TRUE(recorder.events.isEmpty()) << "events come from the event loop";
        EXPECT_FALSE(sender->SendFile(path, 12, delimiter, callback)) << "one file at a time";
        QDeadlineTimer deadline(10000);
        while (!recorder.ended && !deadline.hasExpired())
            QCoreApplication::processEvents();
        ASSERT_TRUE(recorder.ended);
    }
    QTemporaryDir dir;
    Recorder recorder;
    std::shared_ptr<CCatalogCallback> callback = std::make_shared<CCatalogCallback>();
    std::shared_ptr<ICCatalog> sender;
};

} // namespace

TEST_F(Catalog, AFileTravelsInChunksOfItsRecords)
{
    // 100 records of 1000 characters: 66 fill the first chunk, the rest the second.
    QByteArray text;
    for (int i = 0; i < 100; ++i)
        text += QByteArray::number(i).rightJustified(4, '0') + QByteArray(996, 'x') + "\r\n";
    text += "\r\n"; // a blank record is left out
    const QString path = writeFile("fees.txt", text);
    send(path);
    const qint64 size = text.size();
    EXPECT_EQ(recorder.events,
              QStringList({QString("start %1").arg(size), "progress 65536 65",
                           QString("progress %1 100").arg(size), QString("filtered %1").arg(size),
                           "chunk 1/2", "chunk 2/2", "complete"}));
    int rows = 0;
    QString token;
    for (int i = 0; i < recorder.chunks.size(); ++i) {
        pugi::xml_document doc;
        ASSERT_TRUE(xml::loadText(doc, recorder.chunks[i]));
        const auto root = doc.child(catalogformat::kRoot);
        EXPECT_EQ(root.attribute("DocID").as_int(), 12);
        EXPECT_STREQ(root.attribute("FileName").value(), "fees.txt");
        EXPECT_EQ(root.attribute("Block").as_int(), i + 1);
        EXPECT_EQ(root.attribute("Blocks").as_int(), 2);
        if (i == 0)
            token = root.attribute("FileToken").value();
        EXPECT_EQ(token, root.attribute("FileToken").value());
        for (const auto& row : root.children("Row")) {
            EXPECT_EQ(QByteArray(row.text().get()).left(4),
                      QByteArray::number(rows).rightJustified(4, '0'));
            ++rows;
        }
        EXPECT_EQ(root.attribute("Rows").as_int(), i == 0 ? 66 : 34);
    }
    EXPECT_EQ(rows, 100);
    EXPECT_TRUE(QFile::exists(path)) << "the listener moves the file, not the sender";
}

TEST_F(Catalog, ACancelOrAFailedChunkEndsWithOnError)
{
    const QString path = writeFile("codes.txt", "A~B~C~");
    recorder.cancelAt = "start";
    send(path, "~");
    EXPECT_EQ(recorder.events.size(), 2);
    EXPECT_TRUE(recorder.events.last().startsWith("error "))
        << recorder.events.last().toStdString();

    Recorder failing;
    failing.throwAt = "chunk 1";
    // The listener lets go of the sender inside OnError: it must still end cleanly.
    failing.releaseOnError = &sender;
    recorder = failing;
    send(path, "~");
    EXPECT_EQ(recorder.events.last(), "error Error Sending Catalog");
    EXPECT_EQ(recorder.chunks.size(), 1);
    pugi::xml_document doc;
    ASSERT_TRUE(xml::loadText(doc, recorder.chunks[0]));
    EXPECT_EQ(doc.child("Catalog").attribute("Rows").as_int(), 3);
    EXPECT_FALSE(sender);
}

TEST_F(Catalog, AFileThatCannotBeSentIsReported)
{
    send(dir.filePath("missing.txt"));
    ASSERT_EQ(recorder.events.size(), 1);
    EXPECT_TRUE(recorder.events[0].startsWith("error The catalog cannot be read"));

    Recorder empty;
    recorder = empty;
    send(writeFile("empty.txt", "\r\n\r\n"));
    EXPECT_TRUE(recorder.events.last().startsWith("error The catalog holds no records"))
        << recorder.events.last().toStdString();
}
