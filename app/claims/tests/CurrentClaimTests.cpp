#include "app/claims/CurrentClaim.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace app;

TEST(CurrentClaim, StartsEmptyAndResets)
{
    CurrentClaim state;
    EXPECT_EQ(state.lngCurClaimID, 0);
    EXPECT_FALSE(state.blnLoading);
    state.lngCurClaimID = 12;
    state.strCurPayerPlan = "3";
    state.blnClaimChanged = true;
    state.reset();
    EXPECT_EQ(state.lngCurClaimID, 0);
    EXPECT_TRUE(state.strCurPayerPlan.isEmpty());
    EXPECT_FALSE(state.blnClaimChanged);
}

TEST(CurrentClaim, FlagScopeRestoresAfterAnError)
{
    bool loading = false;
    try {
        FlagScope outer(loading);
        {
            FlagScope inner(loading);
        }
        EXPECT_TRUE(loading); // the inner fill does not end the outer one
        throw std::runtime_error("fill failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(loading);
}

TEST(CurrentClaim, ReadOnlyStatuses)
{
    const char* locked[] = {"M", "P", "D", "V", "W", "w"};
    const char* open[] = {"E", "O", "S", "K", "X", "N", "", " ", "PW"};
    for (const char* s : locked)
        EXPECT_TRUE(claimstatus::isReadOnly(s)) << s;
    for (const char* s : open)
        EXPECT_FALSE(claimstatus::isReadOnly(s)) << s;
}
