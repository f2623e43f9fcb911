#pragma once

#include <QString>
#include <QtGlobal>

// The values the loaders of mLoadData read from the database and hand to the claim tabs.
namespace claimtabs {

// A row of a valued list: its value and the text shown.
struct ListRow
{
    QString value;
    QString text;
};

// A member with the number it carries at a plan's payer.
struct MemberRow
{
    qint32 memberId = 0;
    QString number;
    QString firstName;
    QString lastName;
    QString middleName;
    QString birthDate; // MM/dd/yyyy, "" when unknown
    QString sex;
    QString relation;
};

struct ReferrerRow
{
    qint32 providerId = 0;
    QString etin;
    QString firstName;
    QString lastName;
    QString middleName;
    QString entityType;
};

// A plan of the rendering provider at the payer of the primary plan.
struct RenderingPlan
{
    qint32 payerInfoId = 0;
    QString planId;
};

// The two plans of the other plans tab.
enum class OtherPlan { Secondary, Tertiary };

} // namespace claimtabs
