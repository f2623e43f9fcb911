#include "app/claims/lines/mMissingTeeth.h"

#include <QCheckBox>
#include <QStringList>

#include <algorithm>

namespace mMissingTeeth {

QString indexesToList(QList<int> indexes)
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    QStringList parts;
    for (int i : indexes)
        parts << QString::number(i);
    return parts.join(QLatin1Char(','));
}

QList<int> listToIndexes(const QString& list, int count)
{
    QList<int> indexes;
    const QStringList parts = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        const int i = part.trimmed().toInt(&ok);
        if (ok && i >= 0 && i < count && !indexes.contains(i))
            indexes << i;
    }
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

QString MissingTeethToList(const QList<QCheckBox*>& boxes)
{
    QList<int> ticked;
    for (int i = 0; i < boxes.size(); ++i)
        if (boxes[i] && boxes[i]->isChecked())
            ticked << i;
    return indexesToList(ticked);
}

void ListToMissingTeeth(const QString& list, const QList<QCheckBox*>& boxes)
{
    for (QCheckBox* box : boxes)
        if (box)
            box->setChecked(false);
    for (int i : listToIndexes(list, static_cast<int>(boxes.size())))
        if (boxes[i])
            boxes[i]->setChecked(true);
}

} // namespace mMissingTeeth
