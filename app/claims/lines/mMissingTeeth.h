#pragma once

#include <QList>
#include <QString>

class QCheckBox;

// The missing-teeth list of Claims.PermanentMissingTeeth and PrimaryMissingTeeth: the
// indexes of the ticked boxes in ascending order, joined by "," ("0,15,31"); empty text
// when no tooth is missing.
namespace mMissingTeeth {

QString MissingTeethToList(const QList<QCheckBox*>& boxes);
// Unticks every box, then ticks each listed index. Entries that name no box are skipped:
// a stored list from elsewhere never stops a claim from loading.
void ListToMissingTeeth(const QString& list, const QList<QCheckBox*>& boxes);

// The same on plain indexes, for callers without boxes.
QString indexesToList(QList<int> indexes);
QList<int> listToIndexes(const QString& list, int count);

} // namespace mMissingTeeth
