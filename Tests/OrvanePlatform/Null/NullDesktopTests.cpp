/*
 * Checks a desktop that has no displays, windows or applications but still answers each call made
 * here. Queries come back empty or nullopt, and actions report an error instead of staying silent.
 * Preferences are the exception: a value that was set can be read back until it is removed.
 */
#include "Null/NullDesktop.h"

#include <gtest/gtest.h>

namespace orvane::platform {
namespace {

TEST(NullDesktop, NothingOnlineTrustedAndPreferencesKeptInMemory) {
    NullDesktop desktop(4321);
    EXPECT_TRUE(desktop.isProcessTrusted());
    EXPECT_TRUE(desktop.onlineDisplays().empty());
    EXPECT_TRUE(desktop.screens().empty());
    EXPECT_EQ(desktop.copyWindowInfo(17, 0), std::nullopt);  // no list at all, not an empty one
    EXPECT_EQ(desktop.loadSkyLight(), std::nullopt);
    EXPECT_TRUE(desktop.runningApplications().empty());
    EXPECT_EQ(desktop.ownPid(), 4321);
    AXValue value;
    EXPECT_EQ(desktop.copyAttribute(desktop.application(77), "AXWindows", value),
              AXError::invalidUIElement);
    // Starts as success, so the check below fails unless `createObserver` writes an error.
    AXError error = AXError::success;
    EXPECT_EQ(desktop.createObserver(
                  77, [](const AXElement&, std::string_view) {}, error),
              nullptr);
    EXPECT_NE(error, AXError::success);
    // The marker tells three outcomes apart: a callback that was not called, one called with
    // nullopt for success, and one called with an error, which is expected here.
    std::optional<std::string> opened = std::string("not called");
    desktop.openApplication("/Applications/Safari.app", {}, [&](auto e) { opened = e; });
    EXPECT_TRUE(opened.has_value() && *opened != "not called");

    desktop.set(Preferences::ownDomain, "savedZoomButtonShowMenu", "unset");
    EXPECT_EQ(desktop.get(Preferences::ownDomain, "savedZoomButtonShowMenu"), PlistValue("unset"));
    // Setting nullopt removes the key, so the next read finds no value rather than an empty one.
    desktop.set(Preferences::ownDomain, "savedZoomButtonShowMenu", std::nullopt);
    EXPECT_EQ(desktop.get(Preferences::ownDomain, "savedZoomButtonShowMenu"), std::nullopt);
    EXPECT_EQ(desktop.get("com.apple.dock", "orientation"), std::nullopt);
}

}  // namespace
}  // namespace orvane::platform
