#include "app/masterdata/fixedwidth/FixedWidthImport.h"

#include "platform/com/MvError.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace fixedwidth {

QString field(const QString& record, int position, int length)
{
    return record.mid(position - 1, length).trimmed();
}

QString convertRecord(const QString& line)
{
    // Most records are upper case already: they are copied only when something changes.
    bool change = false;
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (u < u'\'' || (u > u'\'' && u < u'a'))
            continue; // blanks, digits, capitals and most signs
        if (u == u'\'' || (u <= u'z') || c.isLower()) {
            change = true;
            break;
        }
    }
    if (!change)
        return line;
    QString s = line.toUpper();
    s.replace(QLatin1Char('\''), QLatin1Char(' '));
    return s;
}

QDate dateFromYmd(const QString& text)
{
    if (text.size() != 8)
        return {};
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    return QDate(text.left(4).toInt(), text.mid(4, 2).toInt(), text.right(2).toInt());
}

qint32 estimateRecords(qint64 fileSize, int recordBytes)
{
    if (fileSize <= 0 || recordBytes <= 0)
        return 0;
    qint64 records = fileSize / recordBytes;
    const qint64 rest = fileSize % recordBytes;
    if (2 * rest > recordBytes || (2 * rest == recordBytes && records % 2 == 1))
        ++records;
    return static_cast<qint32>(std::min<qint64>(records, std::numeric_limits<qint32>::max()));
}

QString summaryText(const ImportCounts& c, bool withDeleted)
{
    const QString crlf = QStringLiteral("\r\n");
    QString s = QStringLiteral("Load Result: ") + crlf;
    s += QStringLiteral("Total Records: \t\t") + QString::number(c.total) + crlf;
    s += QStringLiteral("Inserted Records: \t\t") + QString::number(c.inserted) + crlf;
    s += QStringLiteral("Updated Records: \t\t") + QString::number(c.updated) + crlf;
    if (withDeleted)
        s += QStringLiteral("Deleted Records: \t\t") + QString::number(c.deleted) + crlf;
    s += QStringLiteral("Discarded Records: \t") + QString::number(c.discarded) + crlf;
    return s;
}

CompanionFile::CompanionFile(const QString& inputPath, const QString& suffix,
                             const QString& writeSource, const QString& writePrefix)
    : path_(inputPath + suffix), writeSource_(writeSource), writePrefix_(writePrefix)
{
}

bool CompanionFile::exists() const
{
    return QFileInfo::exists(path_);
}

void CompanionFile::remove()
{
    if (!QFileInfo::exists(path_))
        return;
    QFile file(path_);
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
    if (!file.remove())
        throw MvError(kObjectErrorBase, writeSource_, writePrefix_ + file.errorString());
}

void CompanionFile::appendLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n";
    QFile file(path_);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Append);
    ok = ok && file.write(bytes) == bytes.size();
    ok = ok && file.flush();
    if (!ok)
        throw MvError(kObjectErrorBase, writeSource_, writePrefix_ + file.errorString());
}

ErrorFile::ErrorFile(const QString& inputPath)
    : CompanionFile(inputPath, QStringLiteral(".err.txt"), QStringLiteral("WriteError"),
                    QStringLiteral("Write Error: "))
{
}

void ErrorFile::write(const QString& record, const QString& reason)
{
    appendLines({record, QStringLiteral("*** ERROR -> ") + reason + QStringLiteral(" ***")});
}

RecordReader::RecordReader(const QString& path, int recordBytes, const QString& source)
    : file_(path), source_(source)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw MvError(kObjectErrorBase, source, QStringLiteral("File not found."));
    if (!file_.open(QIODevice::ReadOnly))
        throw MvError(kObjectErrorBase, source, file_.errorString());
    estimate_ = estimateRecords(file_.size(), recordBytes);
    total_ = estimate_;
}

RecordReader::~RecordReader() = default;

void RecordReader::requireRecords(const QString& source) const
{
    if (estimate_ == 0)
        throw MvError(kObjectErrorBase, source, QStringLiteral("Invalid File."));
}

bool RecordReader::nextRaw(QString& line)
{
    if (!file_.isOpen() || file_.atEnd())
        return false;
    QByteArray bytes = file_.readLine();
    if (bytes.isEmpty() && file_.error() != QFileDevice::NoError)
        throw MvError(kObjectErrorBase, source_, file_.errorString());
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    line = QString::fromLatin1(bytes);
    ++line_;
    if (line_ > total_)
        total_ = line_;
    return true;
}

bool RecordReader::next(QString& record)
{
    if (!nextRaw(record))
        return false;
    record = convertRecord(record);
    return true;
}

void RecordReader::close()
{
    file_.close();
}

} // namespace fixedwidth
