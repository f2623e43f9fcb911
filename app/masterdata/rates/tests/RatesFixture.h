#pragma once

#include "app/masterdata/providers/tests/ProvidersFixture.h"
#include "app/shell/mGlobals.h"

#include <QStringList>

// The providers fixture (payers 10, 20 and the paper payer -5) with procedure codes,
// modifiers and plans: 10 has "PPO" and "HMO", 20 has "BASIC".
class RatesTest : public ProvidersTest
{
protected:
    void SetUp() override;

    void addClaim(int claimId, qint64 planId);
    // Charges in cents.
    void addLine(int claimId, int lineId, const QString& code, qint64 charges, double quantity,
                 const QStringList& mods = {});
    void addRate(int payerId, qint64 planId, const QString& code, qint64 priceCents,
                 const QStringList& mods = {});
    // "PayerID|PlanID|ProcCode|Mod1..Mod4|PriceLocal" of every rate, ordered.
    QStringList rates();

    qint64 ppo = 0;
    qint64 hmo = 0;
    qint64 basic = 0;
};

// One rate record of 62 characters, each field padded to its width.
QString rateRecord(const QString& code, const QString& price1, const QString& price2 = "",
                   const QString& effective = "", const QString& expiration = "",
                   const QStringList& mods = {}, const QString& revCode = "");
