// Palette usage over the program's preferences: which stored shapes count, what a record
// writes, and boosts that survive a restart through the preferences file.

#include "Palette/PaletteUsage.h"

#include <gtest/gtest.h>

#include "Posix/FilePreferences.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using namespace platform;

// Checks what PaletteUsage reads and writes under one preferences key: a dictionary from an item
// to its count and last time of use. The fixture's tests plant raw values in simulated preferences
// and move a manual clock, so both shape and age are exact. In the figures used here a use is
// worth 5 when fresh, 3 after half a day and 2 after a day. The last test uses a preferences file
// instead.
constexpr double start = 1'700'000'000;

struct Usage : ::testing::Test {
    ManualRuntime runtime{std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(start)))};
    // Built from runtime and passed on to usage, so the three members must stay in this order.
    SimDesktop prefs{runtime};
    PaletteUsage usage{prefs, runtime.clock()};

    void store(std::optional<PlistValue> value) {
        prefs.set(Preferences::ownDomain, PaletteUsage::key, std::move(value));
    }
    std::optional<PlistValue> stored() {
        return prefs.get(Preferences::ownDomain, PaletteUsage::key);
    }
};

TEST_F(Usage, StoredShapesThatCountAndThoseThatReadAsEmpty) {
    struct Case {
        const char* name;
        PlistValue value;
        PaletteBoosts boosts;
    };
    // One malformed entry empties the whole result: a good ws:a beside a ws:b of 4 gives no
    // boosts. A one-element array is only passed over, and its neighbours still count.
    const Case cases[] = {
        {"reals", PlistDict{{"ws:a", PlistArray{6.0, start}}}, {{"ws:a", 30}}},
        {"integers count as numbers",
         PlistDict{{"ws:a", PlistArray{1, std::int64_t(start) - 43200}}},
         {{"ws:a", 3}}},
        {"one-element array kept but no boost",
         PlistDict{{"ws:a", PlistArray{3.0}}, {"ws:b", PlistArray{1.0, start}}},
         {{"ws:b", 5}}},
        {"not a dictionary", PlistArray{PlistArray{6.0, start}}, {}},
        {"an entry not an array", PlistDict{{"ws:a", PlistArray{6.0, start}}, {"ws:b", 4}}, {}},
        {"an element not a number",
         PlistDict{{"ws:a", PlistArray{6.0, start}}, {"ws:b", PlistArray{"1", start}}},
         {}},
        {"a boolean is no number", PlistDict{{"ws:a", PlistArray{true, start}}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.value);
        EXPECT_EQ(usage.boosts(), c.boosts);
    }
}

TEST_F(Usage, RecordCountsUpAtTheClocksTimeAndReplacesAnotherShape) {
    usage.record("app:Mail");
    runtime.advance(10);
    usage.record("app:Mail");
    EXPECT_EQ(stored(), PlistValue(PlistDict{{"app:Mail", PlistArray{2.0, start + 10}}}));

    store(PlistDict{{"ws:a", PlistArray{3.0}}});
    // The lone count is carried on, from 3 to 4, and the entry gains the time it lacked.
    usage.record("ws:a");
    EXPECT_EQ(stored(), PlistValue(PlistDict{{"ws:a", PlistArray{4.0, start + 10}}}));

    store(PlistValue("garbage"));
    EXPECT_TRUE(usage.boosts().empty());
    usage.record("cmd:new");
    EXPECT_EQ(stored(), PlistValue(PlistDict{{"cmd:new", PlistArray{1.0, start + 10}}}));
    EXPECT_EQ(usage.boosts(), (PaletteBoosts{{"cmd:new", 5}}));

    runtime.advance(86400);
    EXPECT_EQ(usage.boosts(), (PaletteBoosts{{"cmd:new", 2}}));
}

TEST(UsageFile, BoostsSurviveARestartThroughThePreferencesFile) {
    testing::TemporaryDirectory folder;
    ManualRuntime runtime;
    {
        // The scope closes this object before the folder is opened again, so the boosts read below
        // can come only from what was written there.
        FilePreferences prefs(folder.path());
        PaletteUsage usage(prefs, runtime.clock());
        // The clock stands still throughout, so three uses give 3 × 5 = 15.
        for (int i = 0; i < 3; ++i) usage.record("ws:dev");
        usage.record("pick:/usr/share/applications/firefox.desktop");
    }
    FilePreferences reopened(folder.path());
    EXPECT_EQ(PaletteUsage(reopened, runtime.clock()).boosts(),
              (PaletteBoosts{{"pick:/usr/share/applications/firefox.desktop", 5}, {"ws:dev", 15}}));
}

}  // namespace
}  // namespace orvane
