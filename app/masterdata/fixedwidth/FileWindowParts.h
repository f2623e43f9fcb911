#pragma once

#include <QString>
#include <QtGlobal>

class QLabel;
class QProgressBar;
class QWidget;

// What the windows that read or write fixed-width files share: the file dialog and the
// running count with its bar.
namespace fixedwidth {

// The file dialog "cdBulkFile" with the text-file filters: an existing file to read, or a
// name to write (save); "" when cancelled.
QString pickFile(QWidget* parent, const QString& title, bool save);

// Shows "record/total" in a label and the share in a bar. Painting every record would cost
// more than the record itself, so it paints about twenty times a second and at the last
// record, and lets the window handle its events then.
class ProgressPainter
{
public:
    void restart() { lastPaint_ = 0; }
    // The label's text is prefix, record, "/", total.
    void step(qint32 record, qint32 total, QLabel* label, QProgressBar* bar,
              const QString& prefix = QString());

private:
    qint64 lastPaint_ = 0;
};

} // namespace fixedwidth
