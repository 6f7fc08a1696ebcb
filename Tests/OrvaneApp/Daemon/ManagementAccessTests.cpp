/*
 * Revokes a ManagementAccess that holds no ports, then registers one: the loss is flagged on the
 * first refusal only, and the late port is invalidated during registration, not kept.
 */
#include "Daemon/ManagementAccess.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(ManagementAccess, RevokingWithNoPortAnswersOnceAndLaterPortsDieAtOnce) {
    ManagementAccess access;
    bool lostNow = false;
    EXPECT_FALSE(access.allows(false, lostNow));
    EXPECT_TRUE(lostNow);
    EXPECT_EQ(access.portCount(), 0u);
    EXPECT_FALSE(access.allows(false, lostNow));
    EXPECT_FALSE(lostNow);
    int invalidated = 0;
    EXPECT_EQ(access.registerPort([&] { ++invalidated; }), 0u);
    EXPECT_EQ(invalidated, 1);
    EXPECT_EQ(access.portCount(), 0u);
}

}  // namespace
}  // namespace orvane
