// The installed applications over the sim's bundle folders on virtual time: the palette's
// list never waits, voice rescans an old list on its own thread, and the word list is read
// once or is empty.

#include "Apps/InstalledApps.h"

#include <gtest/gtest.h>

#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using platform::ManualRuntime;
using platform::SimDesktop;
using App = PaletteCatalog::App;

// Checks two ways of reading one cached list of bundles that goes stale at an age of 300 seconds.
// appsNow answers at once from the cache and leaves the scan as a task on the runtime; drain runs
// it, and the scan hands the bundle paths to the icon callback. apps and names scan before they
// return when the list is missing or old. Time moves when a test calls advance, so pendingCount
// tells whether a scan was queued.
struct Installed : ::testing::Test {
    ManualRuntime runtime;
    SimDesktop sim{runtime};
    testing::TemporaryDirectory words;
    // Built after words and before installed, in declaration order, so the file is on disk when
    // its path is handed on. The capitals and the empty line are there to be folded and skipped.
    std::string wordList = [this] {
        const auto path = words.path() / "words";
        testing::writeFileText(path, "Photo\nbooth\n\nZed\n");
        return path.string();
    }();
    InstalledApps installed{sim, runtime, wordList};
    std::vector<std::vector<std::string>> rendered;

    void SetUp() override {
        installed.setIconRender(
            [this](const std::vector<std::string>& paths) { rendered.push_back(paths); });
        sim.installBundle("/Applications", "Safari", "com.apple.Safari");
        // The same name in a second folder: the /Applications copy is kept and this one dropped,
        // although their identifiers differ.
        sim.installBundle(sim.homeDirectory() + "/Applications", "Safari", "com.example.safari");
        sim.installBundle(sim.homeDirectory() + "/Applications", "Zotero", "org.zotero");
        sim.installBundle("/System/Applications", "Mail", "com.apple.mail");
        // Neither of these two entries is listed: the .app ending is matched with its case, and
        // notes.txt is no bundle. Six entries thus leave three apps, Mail, Safari and Zotero.
        sim.addFolderEntry("/Applications", "Tool.APP");
        sim.addFolderEntry("/Applications", "notes.txt");
    }
};

TEST_F(Installed, ThePaletteListNeverWaitsAndOneScanRunsAtATime) {
    EXPECT_TRUE(installed.appsNow().empty());
    // The second call finds the first one's scan still pending and queues no other.
    EXPECT_TRUE(installed.appsNow().empty());
    EXPECT_EQ(runtime.pendingCount(), 1u);
    runtime.drain();
    ASSERT_EQ(rendered.size(), 1u);
    std::vector<App> apps = installed.appsNow();
    ASSERT_EQ(apps.size(), 3u);
    EXPECT_EQ(apps[1], (App{"Safari", "/Applications/Safari.app"}));
    EXPECT_EQ(rendered[0].size(), 3u);
    EXPECT_EQ(runtime.pendingCount(), 0u);
}

TEST_F(Installed, ThePaletteListIsRescannedBehindOnceItIs300SecondsOld) {
    installed.appsNow();
    runtime.drain();
    sim.installBundle("/Applications", "Calculator", std::nullopt);
    runtime.advance(299);
    EXPECT_EQ(installed.appsNow().size(), 3u);
    EXPECT_EQ(runtime.pendingCount(), 0u) << "a fresh list starts no scan";
    // The age is now 299 + 1 = 300, the first at which the list counts as old.
    runtime.advance(1);
    // The old list still answers at once; the new one is there once its scan has run.
    EXPECT_EQ(installed.appsNow().size(), 3u);
    EXPECT_EQ(installed.appsNow().size(), 3u);
    EXPECT_EQ(runtime.pendingCount(), 1u);
    runtime.drain();
    const auto apps = installed.appsNow();
    ASSERT_EQ(apps.size(), 4u);
    EXPECT_EQ(apps[0].name, "Calculator");
    EXPECT_EQ(rendered.size(), 2u);
    EXPECT_EQ(runtime.pendingCount(), 0u);
}

TEST_F(Installed, AnOldListIsScannedAgainOnTheCallersThread) {
    const auto first = installed.apps();
    EXPECT_EQ(first.size(), 3u);
    EXPECT_EQ(first[1].path, "/Applications/Safari.app");
    EXPECT_EQ(first[0].name, "Mail");
    sim.installBundle("/Applications", "Calculator", std::nullopt);
    runtime.advance(299);
    EXPECT_EQ(installed.names(), (std::vector<std::string>{"Mail", "Safari", "Zotero"}));
    runtime.advance(1);
    EXPECT_EQ(installed.names(),
              (std::vector<std::string>{"Calculator", "Mail", "Safari", "Zotero"}));
    EXPECT_EQ(runtime.pendingCount(), 0u);
    // A scan on the caller's thread asks for no icons, unlike the one behind appsNow.
    EXPECT_TRUE(rendered.empty());
}

TEST_F(Installed, TheWordListDecidesWhichNamesAreTerms) {
    EXPECT_EQ(installed.dictionary().words(), (std::vector<std::string>{"booth", "photo", "zed"}));
    // Both words of this name are in the word list, so it is ordinary speech and no term; Zotero
    // is not in the list and becomes one.
    sim.installBundle("/Applications", "Photo Booth", std::nullopt);
    const auto vocabulary = installed.vocabulary(OrvaneState{});
    const auto& terms = vocabulary.terms();
    EXPECT_NE(std::find(terms.begin(), terms.end(), "Zotero"), terms.end());
    EXPECT_EQ(std::find(terms.begin(), terms.end(), "Photo Booth"), terms.end());

    // An unreadable path gives an empty dictionary, not an error.
    InstalledApps missing(sim, runtime, (words.path() / "none").string());
    EXPECT_TRUE(missing.dictionary().empty());
}

}  // namespace
}  // namespace orvane
