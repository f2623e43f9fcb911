#include "platform/text/Guid.h"

#include <QUuid>

namespace text {

QString newGuidText()
{
    const QUuid id = QUuid::createUuid();
    if (id.isNull())
        return {};
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace text
