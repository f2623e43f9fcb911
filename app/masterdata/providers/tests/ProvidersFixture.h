#pragma once

#include "app/masterdata/members/tests/MasterDataFixture.h"

// The master-data fixture with providers; windows are driven without being shown.
//
// Payers: 10 "ACME DENTAL", 20 "BETA CARE" (electronic, active), -5 "PAPER PAYER".
class ProvidersTest : public MasterDataTest
{
protected:
    ProvidersTest() : MasterDataTest(false) {}

    void SetUp() override;

    // A provider row as a synchronisation or an earlier save left it.
    void addProvider(int id, const QString& last, const QString& first, bool billing,
                     bool rendering, bool referring, bool active = true, bool local = false);
    // A plan of a provider; returns its PayerInfoID.
    qint64 addPlan(int providerId, int payerId, const QString& plan);

    QString lastBox() const;
};

// The named child, failing the test when missing.
template <class T> T* child(QObject* parent, const QString& name)
{
    T* w = parent->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}
