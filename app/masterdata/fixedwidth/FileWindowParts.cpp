#include "app/masterdata/fixedwidth/FileWindowParts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>

namespace fixedwidth {

QString pickFile(QWidget* parent, const QString& title, bool save)
{
    QFileDialog dialog(parent, title);
    dialog.setObjectName(QStringLiteral("cdBulkFile"));
    if (save)
        dialog.setAcceptMode(QFileDialog::AcceptSave);
    else
        dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilters({QStringLiteral("Text Files(*.txt; *.csv) (*.txt *.csv)"),
                           QStringLiteral("All Files (*.*) (*)")});
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
}

void ProgressPainter::step(qint32 record, qint32 total, QLabel* label, QProgressBar* bar,
                           const QString& prefix)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - lastPaint_ < 50 && record != total)
        return;
    lastPaint_ = now;
    label->setText(prefix + QString::number(record) + QLatin1Char('/') + QString::number(total));
    bar->setValue(total > 0 ? static_cast<int>(qint64(record) * 100 / total) : 0);
    QCoreApplication::processEvents();
}

} // namespace fixedwidth
