// Reduce motion read from a test's own XSETTINGS manager on a real X server.

#include "X11/X11MotionPreference.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Concurrency/ManualScheduler.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/XSettingsOwner.h"
#include "TestSupport/X11/XvfbServer.h"
#include "X11/XSettingsBlock.h"

namespace orvane::platform {
namespace {

using testing::waitUntil;
// The same constant the preference itself names, so the test publishes under exactly the key that
// is looked up.
constexpr auto animations = X11MotionPreference::settingName;

TEST(X11MotionPreference, FollowsTheManagersSettingAsItChangesComesAndGoes) {
    std::string error;
    auto server = test::XvfbServer::start(640, 480, &error);
    ASSERT_TRUE(server) << error;
    ManualClock clock;
    ManualScheduler main(clock);
    auto owner = std::make_unique<test::XSettingsOwner>(server->display());
    ASSERT_TRUE(owner->owns());
    owner->publish({{animations, 0}});

    auto motion = X11MotionPreference::open(server->display(), main);
    ASSERT_TRUE(motion);
    EXPECT_TRUE(motion->reduceMotion()) << "read at once from the running manager";
    std::vector<bool> told;
    auto subscription = motion->observe([&](bool reduce) { told.push_back(reduce); });
    // Compares the whole history, not just the latest value, so a repeated or surplus call breaks
    // this or a later step as surely as a missing one. Draining `main` inside the wait lets queued
    // calls run.
    auto tells = [&](std::vector<bool> expected) {
        return waitUntil([&] {
            main.runDue();
            return told == expected;
        });
    };

    owner->publish({{animations, 1}});
    ASSERT_TRUE(tells({false})) << "animations switched on";
    owner->publish({{animations, 0}}, /*bigEndian=*/true);
    ASSERT_TRUE(tells({false, true})) << "off again, in the other byte order";
    // These two publishes are waited for as a pair and may add only one `false` between them.
    owner->publish({{"Net/ThemeName", 7}});
    owner->publish({{animations, std::nullopt}});
    ASSERT_TRUE(tells({false, true, false})) << "a setting left out means motion plays";

    owner->publish({{animations, 0}});
    ASSERT_TRUE(tells({false, true, false, true}));
    // The manager goes while its last value was 0, so the `false` that follows shows that value is
    // not held on to.
    owner.reset();
    ASSERT_TRUE(tells({false, true, false, true, false})) << "the manager went";
    auto next = std::make_unique<test::XSettingsOwner>(server->display());
    next->publish({{animations, 0}});
    ASSERT_TRUE(tells({false, true, false, true, false, true})) << "a new manager is followed";

    subscription.reset();
    next->publish({{animations, 1}});
    // The preference itself goes on following the manager after its observer ended. Waiting for
    // its value proves the change has arrived, so the unchanged count below is not merely an early
    // look.
    ASSERT_TRUE(waitUntil([&] { return !motion->reduceMotion(); }));
    main.runDue();
    EXPECT_EQ(told.size(), 6u) << "an ended subscription hears nothing";
}

TEST(XSettingsBlock, RefusesBlocksThatAreNotWhole) {
    // One integer "A" = 5, little-endian.
    const std::string whole("\0\0\0\0\1\0\0\0\1\0\0\0\0\0\1\0A\0\0\0\1\0\0\0\5\0\0\0", 28);
    auto block = XSettingsBlock::parse(whole);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->integer("A"), 5);
    EXPECT_EQ(block->integer("B"), std::nullopt);
    // Cuts of 0 to 27 bytes end the block inside the header, the name, the serial and the value in
    // turn, the empty string included.
    for (std::size_t cut = 0; cut < whole.size(); ++cut)
        EXPECT_FALSE(XSettingsBlock::parse(whole.substr(0, cut))) << "cut at " << cut;
    std::string unknownType = whole;
    // Byte 12 comes right after the twelve-byte header (byte order and padding, serial, count), so
    // it is the first setting's type.
    unknownType[12] = 7;
    EXPECT_FALSE(XSettingsBlock::parse(unknownType));
    std::string unknownOrder = whole;
    // Byte 0 gives the byte order: 0 is little-endian, 1 big-endian, and 2 neither.
    unknownOrder[0] = 2;
    EXPECT_FALSE(XSettingsBlock::parse(unknownOrder));
}

}  // namespace
}  // namespace orvane::platform
