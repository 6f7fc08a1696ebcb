// The gesture takeover on the sim's gesture domains, with recorded tools and log, on
// virtual time: what a toggle writes and runs, what the status shows, and the order of the
// queue at quit. The Linux store at the end.

#include "Settings/Store/SystemGestureSettings.h"

#include <gmock/gmock.h>

#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimGestureDomains.h"

namespace orvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Host = platform::GestureDomains::Host;
using Settings = SystemGestureSettings;

// The preference domains a takeover touches. The two trackpad domains share their key names, while
// the global domain and the Dock's use names of their own.
constexpr std::string_view trackpad = "com.apple.AppleMultitouchTrackpad";
constexpr std::string_view bluetooth = "com.apple.driver.AppleBluetoothMultitouch.trackpad";
constexpr std::string_view global = platform::GestureDomains::anyApplication;
constexpr std::string_view dock = "com.apple.dock";
constexpr const char* vertical = "TrackpadFourFingerVertSwipeGesture";
constexpr const char* horizontal = "TrackpadFourFingerHorizSwipeGesture";

// Each test sets up the gesture domains, toggles, and then reads four results: the domains, the
// stored record, the tools run and the log. The members that settings refers to are declared
// before it, so they are built first and destroyed last.
struct Takeover : ::testing::Test {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimGestureDomains domains;
    platform::FakeProcesses processes;
    platform::RecordingUI ui;
    std::unique_ptr<Settings> settings = make(domains);

    // The gesture domains are a parameter so that a test can replace them, or make a second object
    // for the next launch. The desktop stays the same, so the stored record carries over.
    std::unique_ptr<Settings> make(platform::GestureDomains& gestures) {
        return std::make_unique<Settings>(
            Settings::Services{desktop, gestures, processes, runtime, ui});
    }

    /// The user's own settings: every gesture on, nothing in the Bluetooth domain.
    void userSettings() {
        // The value 2 is an enabled gesture and 0 a claimed one. The Bluetooth keys are left out
        // on purpose, so a release has to tell "was 2" from "was not there".
        for (const char* key : {vertical, horizontal})
            domains.preset(trackpad, Host::any, key, platform::PlistValue{2});
        for (const char* key : {"com.apple.trackpad.fourFingerVertSwipeGesture",
                                "com.apple.trackpad.fourFingerHorizSwipeGesture"})
            domains.preset(global, Host::current, key, platform::PlistValue{2});
        for (const char* key : {"showMissionControlGestureEnabled", "showAppExposeGestureEnabled"})
            domains.preset(dock, Host::any, key, platform::PlistValue{true});
    }
    /// Every key of a takeover without three-finger drag already at its claimed value.
    void allClaimed() {
        // Two keys in each of two trackpad domains, two global ones and two of the Dock's: eight
        // in all, the number a takeover claims without three-finger drag.
        for (auto app : {trackpad, bluetooth})
            for (const char* key : {vertical, horizontal})
                domains.preset(app, Host::any, key, platform::PlistValue{0});
        for (const char* key : {"com.apple.trackpad.fourFingerVertSwipeGesture",
                                "com.apple.trackpad.fourFingerHorizSwipeGesture"})
            domains.preset(global, Host::current, key, platform::PlistValue{0});
        for (const char* key : {"showMissionControlGestureEnabled", "showAppExposeGestureEnabled"})
            domains.preset(dock, Host::any, key, platform::PlistValue{false});
    }

    // Returns the stored text as it is, so tests can compare it exactly. The two words for a
    // missing value and for one of another type cannot be mistaken for a record, which starts with
    // a brace.
    std::string record() {
        auto stored = desktop.get(platform::Preferences::ownDomain, Settings::journalKey);
        if (!stored) return "absent";
        const auto* data = stored->data();
        return data ? std::string(data->begin(), data->end()) : "not data";
    }
    // Writes past the settings object, as if an earlier launch had left this record.
    void storeRecord(std::string_view text) {
        desktop.set(platform::Preferences::ownDomain, Settings::journalKey,
                    platform::PlistValue{platform::PlistData(text.begin(), text.end())});
    }
    // Joins path and arguments with spaces, in call order, so one comparison covers which tools
    // ran, with what, and in which order.
    std::vector<std::string> tools() {
        std::vector<std::string> lines;
        for (const auto& call : processes.calls()) {
            std::string line = call.path;
            for (const auto& argument : call.arguments) line += " " + argument;
            lines.push_back(line);
        }
        return lines;
    }
    // Marks the status busy first, so that finding it idle afterwards shows the operation itself
    // cleared it. The toggle is only queued; draining runs it.
    void toggle(bool give) {
        settings->status().setBusy(true);
        settings->giveFourFingerSwipesToSystem(give);
        runtime.drain();
    }
    std::vector<std::string> logged() { return ui.logLines(); }
};

const std::string activate = std::string(Settings::activateSettingsPath) + " -u";
const std::string restartDock = std::string(Settings::killallPath) + " Dock";

TEST_F(Takeover, ATakeoverOfClaimedKeysStoresTheRecordAndRunsNothing) {
    allClaimed();
    toggle(false);
    // The record is stored even though no key had to change, because it is what a later launch or
    // release goes by. With no write made there is nothing to refresh, so no tool runs.
    EXPECT_THAT(record(), ::testing::StartsWith(R"({"active":{"_0":["vertical",{"integer":)"));
    EXPECT_THAT(domains.writes(), IsEmpty());
    EXPECT_THAT(tools(), IsEmpty());
    EXPECT_TRUE(settings->status().enabled());
    EXPECT_EQ(settings->status().error(), std::nullopt);
    EXPECT_FALSE(settings->status().busy());
    EXPECT_TRUE(*settings->ownsSwipes());
}

TEST_F(Takeover, ThreeFingerDragInTheBluetoothDomainAloneClaimsTenKeys) {
    userSettings();
    domains.preset(trackpad, Host::any, Settings::Preferences::threeFingerDragKey,
                   platform::PlistValue{false});
    // The drag is off in one domain and on in the other, given as the integer 1: one domain is
    // enough, and the value need not be a boolean.
    domains.preset(bluetooth, Host::any, Settings::Preferences::threeFingerDragKey,
                   platform::PlistValue{1});
    toggle(false);
    // Eight keys as in a plain takeover, and two more for the three-finger swipes.
    EXPECT_EQ(domains.writes().size(), 10u);
    EXPECT_EQ(
        domains.value(global, Host::current, "com.apple.trackpad.threeFingerVertSwipeGesture"),
        platform::PlistValue{0});
    EXPECT_THAT(tools(), ElementsAre(activate, restartDock));
    EXPECT_EQ(settings->status().error(), std::nullopt);
}

TEST_F(Takeover, AKeyWithoutAValueIsWrittenZeroAndRemovedOnRelease) {
    userSettings();
    toggle(false);
    // The domain had no such key, yet it is written 0: a missing key may not stand for a gesture
    // that is off.
    EXPECT_EQ(domains.value(bluetooth, Host::any, vertical), platform::PlistValue{0});
    EXPECT_EQ(domains.value(dock, Host::any, "showAppExposeGestureEnabled"),
              platform::PlistValue{false});
    EXPECT_TRUE(settings->status().enabled());

    toggle(true);
    // Release removes the key instead of writing a value, because the record noted that there was
    // none. The trackpad's key beside it goes back to its 2.
    EXPECT_EQ(domains.value(bluetooth, Host::any, vertical), std::nullopt);
    EXPECT_EQ(domains.value(trackpad, Host::any, vertical), platform::PlistValue{2});
    EXPECT_EQ(domains.value(dock, Host::any, "showAppExposeGestureEnabled"),
              platform::PlistValue{true});
    EXPECT_EQ(record(), R"({"off":{}})");
    EXPECT_FALSE(settings->status().enabled());
    // One refresh for each direction, and in each the settings are activated before the Dock
    // restarts.
    EXPECT_THAT(tools(), ElementsAre(activate, restartDock, activate, restartDock));
}

TEST_F(Takeover, AFloatingPointKeyRefusesTheTakeover) {
    userSettings();
    // 2.0 is stored as a real number, not an integer. One such key stops the whole takeover before
    // the first write, so neither a record nor a half-claimed set is left.
    domains.preset(global, Host::current, "com.apple.trackpad.fourFingerHorizSwipeGesture",
                   platform::PlistValue{2.0});
    toggle(false);
    EXPECT_THAT(domains.writes(), IsEmpty());
    EXPECT_THAT(tools(), IsEmpty());
    EXPECT_EQ(record(), "absent");
    EXPECT_FALSE(settings->status().enabled());
    EXPECT_EQ(settings->status().error(), Settings::failureText);
    EXPECT_THAT(logged(), ElementsAre("Tindra: gesture preferences: unsupported"));
}

TEST_F(Takeover, FailuresOfTheStoreAreLoggedByName) {
    // A write that reads back differently: the refresh still runs, since a write was made.
    userSettings();
    // The write of 0 is kept as 5, so reading the key back finds a difference.
    domains.storeInstead(trackpad, Host::any, vertical, platform::PlistValue{5});
    toggle(false);
    EXPECT_THAT(logged(), ElementsAre("Tindra: gesture preferences: verification"));
    EXPECT_THAT(tools(), ElementsAre(activate, restartDock));
    EXPECT_EQ(settings->status().error(), Settings::failureText);
    // The record ends as off, not active: a takeover that failed its check must not be resumed by
    // the next launch.
    EXPECT_EQ(record(), R"({"off":{}})");

    // A domain that cannot be synchronised ends the toggle before anything is written.
    platform::SimGestureDomains failing;
    settings = make(failing);
    // Synchronising comes before the first write, so a failure here leaves nothing to undo.
    failing.failSynchronize(trackpad, Host::any);
    toggle(false);
    EXPECT_EQ(logged().back(), "Tindra: gesture preferences: synchronize");
    EXPECT_THAT(failing.writes(), IsEmpty());

    // A record that is no data value.
    desktop.set(platform::Preferences::ownDomain, Settings::journalKey, platform::PlistValue{1});
    // These domains still refuse to synchronise, yet the log says "invalid": the record is read
    // before the domains are touched. A give-back is refused here just as a takeover would be.
    toggle(true);
    EXPECT_EQ(logged().back(), "Tindra: gesture preferences: invalid");
}

TEST_F(Takeover, AKeyTheUserChangesMeanwhileUndoesTheTakeover) {
    // The user changed a key between the snapshot and its write: the keys written before it
    // are given back.
    userSettings();
    // The snapshot reads the user's 2, then the key turns to 1. Finding 1 where the snapshot says
    // 2 stops the writing, so the user's newer choice is not overwritten.
    domains.changeAfterNextRead(global, Host::current,
                                "com.apple.trackpad.fourFingerVertSwipeGesture",
                                platform::PlistValue{1});
    toggle(false);
    EXPECT_THAT(logged(), ElementsAre("Tindra: gesture preferences: changed"));
    // Undoing follows the same rule as a release: the trackpad's key returns to 2 and the
    // Bluetooth key, absent before, is removed.
    EXPECT_EQ(domains.value(trackpad, Host::any, vertical), platform::PlistValue{2});
    EXPECT_EQ(domains.value(bluetooth, Host::any, vertical), std::nullopt);
    EXPECT_EQ(record(), R"({"off":{}})");
    EXPECT_THAT(tools(), ElementsAre(activate, restartDock));
}

TEST_F(Takeover, ARefreshThatFailsIsShownOnlyWhenTheOperationWentWell) {
    userSettings();
    // The tool cannot even be launched, which is a different failure from one that runs and ends
    // badly.
    processes.scriptRun(Settings::activateSettingsPath,
                        Failure{platform::LaunchError{2, "No such file or directory"}});
    toggle(false);
    // The swipes count as taken over although the refresh failed: the preferences are written, and
    // the text merely reports that they may not have taken effect yet.
    EXPECT_TRUE(settings->status().enabled());
    EXPECT_EQ(settings->status().error(), Settings::refreshFailureText);
    // The Dock is restarted all the same.
    EXPECT_THAT(tools(), ElementsAre(activate, restartDock));
    EXPECT_THAT(logged(), IsEmpty());

    // A later operation that goes well clears the text.
    processes.scriptRun(Settings::activateSettingsPath, platform::RunOutcome{});
    toggle(true);
    EXPECT_EQ(settings->status().error(), std::nullopt);
}

TEST_F(Takeover, AHungToolIsEndedAfterTenSeconds) {
    userSettings();
    processes.scriptRun(Settings::killallPath,
                        platform::RunOutcome{platform::ExitStatus{true, 15}, "", true});
    toggle(false);
    // Checks the limit handed to each tool. The scripted outcome returns at once, so no ten
    // seconds pass, not even virtual ones.
    for (const auto& call : processes.calls())
        EXPECT_EQ(call.timeLimit, std::chrono::milliseconds(10'000)) << call.path;
    EXPECT_EQ(settings->status().error(), Settings::refreshFailureText);
}

// Off has nothing to give back, and paused has already given it back, so quitting again must not
// release a second time. The record is compared as exact text and must not even be rewritten.
TEST_F(Takeover, ShutdownOverOffOrPausedRunsNothing) {
    userSettings();
    for (
        const char* stored :
        {R"({"off":{}})",
         R"({"paused":{"_0":["vertical",{"integer":{"_0":2}},"horizontal",{"integer":{"_0":2}}]}})"}) {
        storeRecord(stored);
        settings->shutdown();
        EXPECT_EQ(record(), stored);
    }
    EXPECT_THAT(domains.writes(), IsEmpty());
    EXPECT_THAT(tools(), IsEmpty());
}

TEST_F(Takeover, AToggleSubmittedJustBeforeQuittingCompletesFirst) {
    userSettings();
    // Not drained, so the takeover is still waiting in the queue when shutdown begins.
    settings->giveFourFingerSwipesToSystem(false);
    settings->shutdown();
    // Taken over, then given back and paused for the next launch.
    EXPECT_THAT(record(), ::testing::StartsWith(R"({"paused":)"));
    // Eight writes to take over and eight to give back. Had shutdown overtaken the toggle, the
    // count would be lower and the takeover could have landed after the quit.
    EXPECT_EQ(domains.writes().size(), 16u);
    EXPECT_EQ(domains.value(trackpad, Host::any, vertical), platform::PlistValue{2});
    EXPECT_THAT(tools(), ElementsAre(activate, restartDock, activate, restartDock));

    // The next launch takes over again.
    settings = make(domains);
    // Paused differs from off in just this: start() turns it back into an active takeover without
    // the user toggling again.
    settings->start();
    runtime.drain();
    EXPECT_THAT(record(), ::testing::StartsWith(R"({"active":)"));
    EXPECT_EQ(domains.value(trackpad, Host::any, vertical), platform::PlistValue{0});
}

TEST_F(Takeover, BusyUntilTheStartUpOperationHasPosted) {
    // Busy from construction on, so the switch cannot be used before the stored record has been
    // settled.
    EXPECT_TRUE(settings->status().busy());
    int changes = 0;
    auto observing = settings->status().observe([&] { ++changes; });
    settings->start();
    EXPECT_TRUE(settings->status().busy());
    runtime.drain();
    // Nothing to settle, and still it posts once.
    EXPECT_FALSE(settings->status().busy());
    // Several fields may be settled by one operation, but observers hear of it once.
    EXPECT_EQ(changes, 1);
    EXPECT_THAT(tools(), IsEmpty());
    // Letting go of the handle ends the observation; the toggle that follows changes the status
    // without raising the count.
    observing.reset();
    toggle(false);
    EXPECT_EQ(changes, 1);
}

TEST_F(Takeover, TheLinuxDesktopLeavesTheSwipesToTheProgramAndIsNeverWritten) {
    settings = make(platform::GestureDomains::withoutSystemGestures());
    // With no record at all the program owns the swipes here, so a first launch needs no toggle,
    // and start() stores nothing.
    EXPECT_TRUE(*settings->ownsSwipes());
    settings->start();
    runtime.drain();
    EXPECT_EQ(record(), "absent");
    toggle(false);
    EXPECT_TRUE(settings->status().enabled());
    EXPECT_TRUE(*settings->ownsSwipes());
    settings->shutdown();
    // Quitting goes through the same states as with real domains, even though there are no keys to
    // give back.
    EXPECT_THAT(record(), ::testing::StartsWith(R"({"paused":)"));
    // Starting the same object again after its shutdown plays the part of the next launch.
    settings->start();
    runtime.drain();
    EXPECT_TRUE(*settings->ownsSwipes());
    // The toggle's give-back holds across launches.
    toggle(true);
    EXPECT_EQ(record(), R"({"off":{}})");
    EXPECT_FALSE(*settings->ownsSwipes());
    settings->shutdown();
    settings->start();
    runtime.drain();
    EXPECT_FALSE(*settings->ownsSwipes());
    EXPECT_FALSE(settings->status().enabled());

    // An unreadable record is set aside by the give-back, and nothing is written either.
    storeRecord("{");
    // This tests the optional itself, not its value: with an unreadable record the answer is
    // unknown, which differs from the plain "no" expected above.
    EXPECT_FALSE(settings->ownsSwipes());
    toggle(true);
    EXPECT_EQ(record(), R"({"off":{}})");
    // The unreadable bytes are kept under a key of their own before off replaces them, so the old
    // content is not lost.
    EXPECT_EQ(desktop.get(platform::Preferences::ownDomain, Settings::unreadableJournalKey),
              (platform::PlistValue{platform::PlistData{'{'}}));
    EXPECT_EQ(settings->status().error(), std::nullopt);

    EXPECT_THAT(tools(), IsEmpty());
    EXPECT_THAT(logged(), IsEmpty());
}

}  // namespace
}  // namespace orvane
