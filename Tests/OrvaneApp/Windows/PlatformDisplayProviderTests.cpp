/*
 * Lists the active displays with the area of each that is left for windows, joining them with the
 * screen list and the Dock's preferences. The inset the Dock takes on one display is kept free on
 * the others too, at the edge the orientation preference names, unless the Dock hides itself.
 * Displays without a readable UUID are left out, and so are virtual ones that are not built in.
 * The tests stage displays and preferences in the sim and compare what currentDisplays returns.
 */
#include <gtest/gtest.h>

#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "Windows/PlatformDisplayProvider.h"

namespace orvane {
namespace {

using platform::PlistValue;
using platform::SimDisplaySpec;

/// The sim's preferences, counting reads.
class CountingPreferences final : public platform::Preferences {
  public:
    // Keeps a reference, so the wrapped preferences have to outlive this object; in the fixture,
    // sim is declared ahead of it.
    explicit CountingPreferences(platform::Preferences& inner) : inner_(inner) {}
    std::optional<PlistValue> get(std::string_view domain, std::string_view key) override {
        // Counted before the lookup, so reading a preference that is not set counts as well.
        ++reads;
        return inner_.get(domain, key);
    }
    void set(std::string_view domain, std::string_view key,
             std::optional<PlistValue> value) override {
        inner_.set(domain, key, std::move(value));
    }
    bool synchronize(std::string_view domain) override { return inner_.synchronize(domain); }
    int reads = 0;

  private:
    platform::Preferences& inner_;
};

class PlatformDisplayProviderTest : public ::testing::Test {
  protected:
    platform::ManualRuntime runtime;
    platform::SimDesktop sim{runtime};
    CountingPreferences preferences{sim};
    PlatformDisplayProvider provider{sim, preferences};

    // A laptop with a 70 pt Dock at the bottom and an external display to its right.
    platform::DisplayID addLaptop(double dockLeft = 0, double dockBottom = 70,
                                  double dockRight = 0) {
        return sim.addDisplay({.bounds = {0, 0, 1440, 900},
                               .name = "Built-in",
                               .uuid = "AAAA",
                               .dockLeft = dockLeft,
                               .dockBottom = dockBottom,
                               .dockRight = dockRight,
                               .builtin = true});
    }
    platform::DisplayID addExternal(SimDisplaySpec spec = {}) {
        // Bounds and name are overwritten whatever the spec says, while a UUID given by the caller
        // stays.
        spec.bounds = {1440, 0, 1920, 1080};
        if (spec.uuid.empty()) spec.uuid = "BBBB";
        spec.name = "External";
        return sim.addDisplay(spec);
    }
    void dock(std::optional<PlistValue> orientation, std::optional<PlistValue> autohide) {
        sim.set("com.apple.dock", "orientation", std::move(orientation));
        sim.set("com.apple.dock", "autohide", std::move(autohide));
    }
};

TEST_F(PlatformDisplayProviderTest, NoDisplayGivesNothingWithoutReadingTheDock) {
    EXPECT_TRUE(provider.currentDisplays().empty());
    EXPECT_EQ(preferences.reads, 0);
}

TEST_F(PlatformDisplayProviderTest, DisplaysJoinTheScreenListAndKeepRoomForTheDockEverywhere) {
    addLaptop();
    const auto external = addExternal();
    sim.setMainDisplay(external);
    // The 25 pt at the top come off both heights: 900 - 25 - 70 = 805 and 1080 - 25 - 70 = 985.
    // The last field follows setMainDisplay, not the order of adding or which display is built in.
    const std::vector<DisplayInfo> expected{
        {"AAAA", "Built-in", {0, 0, 1440, 900}, {0, 25, 1440, 805}, false},
        // No Dock of its own, but the laptop's 70 pt at the bottom are kept free here too.
        {"BBBB", "External", {1440, 0, 1920, 1080}, {1440, 25, 1920, 985}, true},
    };
    EXPECT_EQ(provider.currentDisplays(), expected);
}

TEST_F(PlatformDisplayProviderTest, LeavesOutVirtualDisplaysAndDisplaysWithoutUUID) {
    // Vendor and model both have to match for a display to count as virtual, and being built in
    // overrides that.
    struct Case {
        const char* name;
        SimDisplaySpec spec;
        bool kept;
    } cases[] = {
        {"virtual", {.vendor = 0x756E6B6E, .model = 0x76697274}, false},
        {"virtual but built in",
         {.builtin = true, .vendor = 0x756E6B6E, .model = 0x76697274},
         true},
        {"virtual vendor only", {.vendor = 0x756E6B6E}, true},
        {"no UUID", {.uuidReadable = false}, false},
    };
    for (const auto& c : cases) {
        // A new sim for each case keeps earlier displays out of the count. MAIN is kept in each of
        // them, so the expected size is 1 or 2.
        platform::ManualRuntime caseRuntime;
        platform::SimDesktop caseSim{caseRuntime};
        PlatformDisplayProvider caseProvider{caseSim, caseSim};
        caseSim.addDisplay({.uuid = "MAIN"});
        auto spec = c.spec;
        // Set in the unreadable case too, so that display is dropped because its UUID cannot be
        // read, not because it is empty.
        spec.uuid = "OTHER";
        spec.bounds = {1440, 0, 800, 600};
        caseSim.addDisplay(spec);
        EXPECT_EQ(caseProvider.currentDisplays().size(), c.kept ? 2u : 1u) << c.name;
    }
}

TEST_F(PlatformDisplayProviderTest, DisplayMissingFromTheScreenListIsNamedByItsNumber) {
    // With no Dock inset on the laptop, nothing is reserved on the external display.
    addLaptop(0, 0);
    const auto external = addExternal({.inScreenList = false});
    const auto displays = provider.currentDisplays();
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[1].name, "Display " + std::to_string(external));
    // Without an entry in the screen list, the 25 pt at the top are not taken off either.
    EXPECT_EQ(displays[1].visibleFrame, displays[1].frame);
}

TEST_F(PlatformDisplayProviderTest, DockPreferences) {
    struct Case {
        const char* name;
        std::optional<PlistValue> orientation, autohide;
        // Starts from {1440, 25, 1920, 1055}. A Dock on the left moves x to 1440 + 60 = 1500 and
        // cuts the width to 1860; on the right the width shrinks the same way but x stays. At the
        // bottom the height becomes 1055 - 50 = 1005.
        Rect externalVisible;
    } cases[] = {
        {"left", PlistValue("left"), std::nullopt, {1500, 25, 1860, 1055}},
        {"right", PlistValue("right"), std::nullopt, {1440, 25, 1860, 1055}},
        {"bottom", PlistValue("bottom"), std::nullopt, {1440, 25, 1920, 1005}},
        {"any other text is bottom", PlistValue("top"), std::nullopt, {1440, 25, 1920, 1005}},
        {"no value is bottom", std::nullopt, std::nullopt, {1440, 25, 1920, 1005}},
        {"a number is bottom", PlistValue(1), std::nullopt, {1440, 25, 1920, 1005}},
        {"autohide keeps the screen's own frames",
         PlistValue("left"),
         PlistValue(true),
         {1440, 25, 1920, 1055}},
        {"autohide that is no boolean is off",
         PlistValue("left"),
         PlistValue(1),
         {1500, 25, 1860, 1055}},
    };
    // The laptop's Dock insets on every edge, so whichever edge the Dock is said to be on
    // has one to reserve.
    addLaptop(60, 50, 60);
    addExternal();
    for (const auto& c : cases) {
        // Both keys are written for each case, absent values included, so no setting carries over
        // from the case before. One provider serves them all, so it has to pick up changed
        // preferences on the next call.
        dock(c.orientation, c.autohide);
        const auto displays = provider.currentDisplays();
        ASSERT_EQ(displays.size(), 2u);
        EXPECT_EQ(displays[1].visibleFrame, c.externalVisible) << c.name;
    }
}

}  // namespace
}  // namespace orvane
