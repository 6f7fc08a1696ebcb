// The zoom-menu guard over the sim's preferences: what engage saves and writes, what release
// puts back, and the saved value surviving engages after unclean ends.

#include "Windows/NativeTilingGuard.h"

#include <gtest/gtest.h>

#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"

namespace orvane {
namespace {

using namespace platform;

struct Guarded : ::testing::Test {
    ManualRuntime runtime;
    SimDesktop prefs{runtime};

    std::optional<PlistValue> global() {
        return prefs.get(Preferences::anyApplication, NativeTilingGuard::globalKey);
    }
    std::optional<PlistValue> saved() {
        return prefs.get(Preferences::ownDomain, NativeTilingGuard::savedKey);
    }
    void setGlobal(std::optional<PlistValue> v) {
        prefs.set(Preferences::anyApplication, NativeTilingGuard::globalKey, v);
    }
};

TEST_F(Guarded, EngageSavesTheUsersValueAndReleasePutsItBack) {
    struct Case {
        const char* name;
        std::optional<PlistValue> user;
        const char* savedText;
        std::optional<PlistValue> restored;
    };
    const Case cases[] = {
        {"no value", std::nullopt, "unset", std::nullopt},
        {"true", PlistValue(true), "true", PlistValue(true)},
        {"false", PlistValue(false), "false", PlistValue(false)},
        // A value of another type is no setting of the user's: it is removed at release.
        {"an integer", PlistValue(1), "unset", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setGlobal(c.user);
        const auto syncsBefore = prefs.synchronizations()[std::string(Preferences::anyApplication)];

        NativeTilingGuard::engage(prefs);
        EXPECT_EQ(saved(), PlistValue(c.savedText));
        EXPECT_EQ(global(), PlistValue(false));

        NativeTilingGuard::release(prefs);
        EXPECT_EQ(global(), c.restored);
        EXPECT_EQ(saved(), std::nullopt);
        EXPECT_EQ(prefs.synchronizations()[std::string(Preferences::anyApplication)],
                  syncsBefore + 2);
    }
}

TEST_F(Guarded, EngagesAfterUncleanEndsKeepTheFirstSavedValue) {
    setGlobal(PlistValue(true));
    NativeTilingGuard::engage(prefs);
    // The program ended without releasing, twice; the global value is our false meanwhile.
    NativeTilingGuard::engage(prefs);
    NativeTilingGuard::engage(prefs);
    EXPECT_EQ(saved(), PlistValue("true"));

    NativeTilingGuard::release(prefs);
    EXPECT_EQ(global(), PlistValue(true));
    // A second release has nothing saved and writes nothing.
    const auto writes = prefs.preferenceWrites().size();
    NativeTilingGuard::release(prefs);
    EXPECT_EQ(prefs.preferenceWrites().size(), writes);
    EXPECT_EQ(global(), PlistValue(true));
}

TEST_F(Guarded, GarbageSavedValues) {
    // A saved text other than "true" and "unset" restores false.
    setGlobal(PlistValue(true));
    prefs.set(Preferences::ownDomain, NativeTilingGuard::savedKey, PlistValue("banana"));
    NativeTilingGuard::engage(prefs);
    EXPECT_EQ(saved(), PlistValue("banana"));
    NativeTilingGuard::release(prefs);
    EXPECT_EQ(global(), PlistValue(false));
    EXPECT_EQ(saved(), std::nullopt);

    // A saved value that is no text counts as none: release leaves everything, engage
    // saves the value it finds.
    prefs.set(Preferences::ownDomain, NativeTilingGuard::savedKey, PlistValue(7));
    setGlobal(PlistValue(true));
    NativeTilingGuard::release(prefs);
    EXPECT_EQ(global(), PlistValue(true));
    NativeTilingGuard::engage(prefs);
    EXPECT_EQ(saved(), PlistValue("true"));
}

}  // namespace
}  // namespace orvane
