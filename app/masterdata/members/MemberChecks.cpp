#include "app/masterdata/members/MemberChecks.h"

#include "app/masterdata/members/ContextServices.h"
#include "platform/db/Connection.h"
#include "ui/controls/ucValuedCombo.h"

namespace members {

void FillCodeCombo(app::AppContext& context, ucValuedCombo* combo, const QString& placeholder,
                   const QString& suffix)
{
    combo->Clear();
    combo->AddItem(QString(""), placeholder);
    // The suffix is one of the code constants of the callers, never typed text.
    const db::Recordset rs = openConnection(context).query(
        QStringLiteral("SELECT Code, Description FROM Codes_") + suffix +
        QStringLiteral(" ORDER BY Priority, Description ASC"));
    for (int r = 0; r < rs.recordCount(); ++r)
        combo->AddItem(rs.textAt(r, "Code"),
                       rs.textAt(r, "Code") + QStringLiteral(", ") + rs.textAt(r, "Description"));
    combo->setValue(QString(""));
}

bool isKnownState(db::Connection& c, const QString& code)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM Codes_States WHERE Code = ?"), {code})
               .toInt() > 0;
}

} // namespace members
