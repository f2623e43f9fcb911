#pragma once

#include "app/masterdata/members/tests/MasterDataFixture.h"

class QWidget;

// The master-data fixture with members: windows are shown before the test drives them.
class MembersTest : public MasterDataTest
{
protected:
    MembersTest() : MasterDataTest(true) {}

    // Payers: 10 "ACME DENTAL", 20 "BETA CARE", 30 "ACORN PLAN" (electronic, active),
    // 40 "ZETA OLD" (inactive), -5 "PAPER PAYER" (paper-claim).
    void addPayers();
    // An insured member with a number at a payer.
    void addMember(int id, const QString& last, const QString& first, int payer,
                   const QString& memberNo, int subsId = 0, bool active = true);
    void addNumber(int memberId, int payer, const QString& memberNo);
};

// The named child, failing the test when missing.
template <class T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}
