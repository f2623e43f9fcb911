#pragma once

#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// What every import of a fixed-width file shares (the rate file, the member file): the
// fields of a record by position, the record as the checks see it, the size estimate
// that drives the progress, the error file beside the input and the summary.
//
// Files are 8-bit text, one record a line, lines ended by CR LF (a bare LF is taken too,
// and the last line may have none). An import goes like this:
//
//     fixedwidth::ErrorFile errors(path);           // path + ".err.txt"
//     errors.remove();
//     fixedwidth::RecordReader reader(path, 64, "ReadRatesFile"); // "File not found."
//     reader.requireRecords("ReadRatesFile");       // "Invalid File." below half a record
//     QString record;
//     while (reader.next(record)) {                 // converted: upper case, no apostrophes
//         if (progress && !progress->step(reader.lineNumber(), reader.total()))
//             ...cancelled...
//         const QString reason = check(record);
//         if (!reason.isEmpty()) { errors.write(record, reason); ++counts.discarded; }
//         else ...store it...
//     }
//     counts.total = reader.total();
//     return fixedwidth::summaryText(counts, false);
//
// Errors are MvError with the object-error base as number, so the caller can put its
// own "Error reading ... file: " before the description and keep the source.
namespace fixedwidth {

// The field at a 1-based position and length, blanks removed at both ends; "" when the
// record is shorter.
QString field(const QString& record, int position, int length);

// A line as the checks and the error file see it: upper case, every apostrophe a blank.
QString convertRecord(const QString& line);

// A date field written year, month, day ("20260131"): exactly eight digits that name a
// real day. Invalid otherwise.
QDate dateFromYmd(const QString& text);

// The records a file of `fileSize` bytes holds when each takes `recordBytes` with its
// line break: rounded to the nearest whole number, halves to the even one.
qint32 estimateRecords(qint64 fileSize, int recordBytes);

// The counters of one import.
struct ImportCounts
{
    qint32 total = 0; // the estimate, raised to the lines read
    qint32 inserted = 0;
    qint32 updated = 0;
    qint32 deleted = 0;
    qint32 discarded = 0;
};

// "Load Result: ", then one line per counter ("Total Records: " TAB TAB n ...,
// "Discarded Records: " TAB n), CR LF after each; the "Deleted Records: " line only when
// `withDeleted` (member files).
QString summaryText(const ImportCounts& counts, bool withDeleted);

// A file beside the input, named by appending a suffix to the input's full path (the
// error file ".err.txt", the member import's deferred records ".dep.txt"). Each write
// opens, appends to and closes it, so what was written survives a later failure.
class CompanionFile
{
public:
    // A failed write is MvError with `writeSource` and `writePrefix` before the system's
    // text ("WriteError", "Write Error: ").
    CompanionFile(const QString& inputPath, const QString& suffix, const QString& writeSource,
                  const QString& writePrefix);
    const QString& path() const { return path_; }
    bool exists() const;
    // Deletes the file of an earlier import, read-only or not; MvError when it stays.
    void remove();
    // Each line followed by CR LF, 8-bit; the file is created when missing.
    void appendLines(const QStringList& lines);

private:
    QString path_;
    QString writeSource_;
    QString writePrefix_;
};

// The error file of an input file: its full path followed by ".err.txt".
class ErrorFile : public CompanionFile
{
public:
    explicit ErrorFile(const QString& inputPath);
    // The record, CR LF, "*** ERROR -> " reason " ***", CR LF. MvError with source
    // "WriteError" and "Write Error: " before the system's text when it cannot be written.
    void write(const QString& record, const QString& reason);
};

// What a long import tells its window: called before each record with the record's
// number (from 1) and the running total. Returning false cancels the import.
class ImportProgress
{
public:
    virtual ~ImportProgress() = default;
    virtual bool step(qint32 record, qint32 total) = 0;
};

// Reads a fixed-width file line by line, never holding it whole. The total starts as the
// size estimate and is raised to the line number whenever reading gets past it, so a
// progress bar never passes 100.
class RecordReader
{
public:
    // MvError (source `source`, "File not found.") when there is no file at the path, or
    // with the system's text when it cannot be opened.
    RecordReader(const QString& path, int recordBytes, const QString& source);
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    qint32 estimate() const { return estimate_; }
    // MvError (source `source`, "Invalid File.") when the estimate is 0.
    void requireRecords(const QString& source) const;

    // The next line converted (convertRecord), without its line break; false at the end.
    bool next(QString& record);
    // The same, as read.
    bool nextRaw(QString& line);
    qint32 lineNumber() const { return line_; }
    qint32 total() const { return total_; }
    void close();

private:
    QFile file_;
    QString source_;
    qint32 estimate_ = 0;
    qint32 total_ = 0;
    qint32 line_ = 0;
};

} // namespace fixedwidth
