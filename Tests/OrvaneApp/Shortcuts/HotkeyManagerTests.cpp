/*
 * Runs a HotkeyManager against a simulated desktop and reads the result from recorded commands,
 * recorded reports and the state of the simulated taps. A press goes from the injector through the
 * manager's tap, which looks it up in the bindings and either swallows it and emits a command or
 * lets it through. Bindings are edited through ShortcutPreferences, whose observers tell the
 * running manager about the change. HotkeyScene holds everything these parts share, and a test has
 * to call start() before its presses can match anything.
 */
#include "Shortcuts/HotkeyManager.h"

#include <gtest/gtest.h>

#include "Daemon/ManagementAccess.h"
#include "Input/ShortcutLabels.h"
#include "Shortcuts/ShortcutPreferences.h"
#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"

namespace orvane {
namespace {

using Type = platform::InputEvent::Type;
using Action = KeyboardBindings::Action;
using Chord = KeyboardBindings::Chord;
namespace Flag = platform::ModifierFlag;

constexpr std::uint32_t functionKeyFlag = 0x800000;

/// The hot keys over the sim's taps, with the bindings of `preferences`, workspaces "1" and
/// "2" and every command recorded.
struct HotkeyScene {
    HotkeyScene() { desktop.addDisplay({}); }

    // The callbacks hold a pointer to this scene, so the manager must be destroyed before it. The
    // tests get that order by declaring the scene first.
    std::unique_ptr<HotkeyManager> make() {
        return std::make_unique<HotkeyManager>(
            HotkeyManager::Services{desktop, host.eventTaps(), runtime.mainQueue(),
                                    [this] { return runtime.onMainThread(); },
                                    [this](std::function<void()> invalidate) {
                                        return access.registerPort(std::move(invalidate));
                                    },
                                    [this](std::uint64_t id) { access.unregisterPort(id); },
                                    [this](std::function<void()> changed) {
                                        return preferences.observe(std::move(changed));
                                    },
                                    [this](const std::string& line) { reports.push_back(line); }},
            [this]() -> const KeyboardBindings& {
                // Counting here separates a press turned away before the bindings were consulted
                // from one that was looked up and did not match.
                ++lookups;
                return preferences.bindings();
            },
            [this](const std::string& id) { return workspaces.count(id) > 0; },
            [this](const OrvaneCommand& command) { commands.push_back(command); });
    }

    /// A key press; whether a tap swallowed it.
    bool press(std::uint16_t code, std::uint32_t flags) {
        // With older events cleared, back() below can only be an event of this press. If nothing
        // is delivered at all, the answer is false, the same as for a press that passed.
        input.clearDelivered();
        platform::InputEvent e;
        e.type = Type::keyDown;
        e.keyCode = code;
        e.modifiers = flags;
        input.inject(e);
        return !input.delivered().empty() && input.delivered().back().droppedByTap;
    }

    // Declaration order matters: the desktop is built on the runtime, the host on both, the
    // injector on the host, and the preferences on the desktop and the host's taps.
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    platform::EventInjector input{host};
    ManagementAccess access;
    ShortcutPreferences preferences{desktop, &host.eventTaps()};
    std::set<std::string> workspaces{"1", "2", "3"};
    std::vector<OrvaneCommand> commands;
    std::vector<std::string> reports;
    int lookups = 0;
};

TEST(HotkeyManager, MatchedChordsAreSwallowedAndOthersReachTheFrontApplication) {
    HotkeyScene s;
    auto hotkeys = s.make();
    ASSERT_TRUE(hotkeys->start());

    EXPECT_TRUE(s.press(20, Flag::option));  // Alt+3
    ASSERT_EQ(s.commands.size(), 1u);
    EXPECT_EQ(s.commands[0], OrvaneCommand{commands::SwitchWorkspace{"3"}});

    // The manager asks whether the workspace exists at each press, so the same chord stops
    // matching without a restart. The press then reaches the front application instead of being
    // swallowed with no effect.
    s.workspaces.erase("3");
    EXPECT_FALSE(s.press(20, Flag::option));
    EXPECT_EQ(s.commands.size(), 1u);

    // A bare T passes without a lookup; shift+T and option+T pass after one.
    s.lookups = 0;
    EXPECT_FALSE(s.press(17, 0));
    EXPECT_EQ(s.lookups, 0);
    EXPECT_FALSE(s.press(17, Flag::shift));
    EXPECT_FALSE(s.press(17, Flag::option));
    EXPECT_EQ(s.lookups, 2);

    // Caps lock and the function key do not matter; a held chord repeats its command.
    s.commands.clear();
    const std::uint32_t controlOption = Flag::control | Flag::option;
    EXPECT_TRUE(s.press(126, controlOption | Flag::capsLock | functionKeyFlag));
    EXPECT_TRUE(s.press(126, controlOption));
    EXPECT_EQ(s.commands,
              (std::vector<OrvaneCommand>{commands::ToggleOverview{}, commands::ToggleOverview{}}));
    // Key-ups are not tapped.
    platform::InputEvent up;
    up.type = Type::keyUp;
    up.keyCode = 126;
    up.modifiers = controlOption;
    s.input.clearDelivered();
    s.input.inject(up);
    EXPECT_FALSE(s.input.delivered().back().droppedByTap);
}

TEST(HotkeyManager, AnAppliedEditTakesEffectAtTheNextPressAndTheGrabsFollowIt) {
    HotkeyScene s;
    auto hotkeys = s.make();
    ASSERT_TRUE(hotkeys->start());
    // The first number of a chord is the key code and the second a modifier mask, with option as 1
    // and control as 2. The 3 is therefore control and option together, which is why option alone
    // passes below.
    ASSERT_TRUE(s.preferences.apply(Action::retile, Chord{15, 3}).ok());
    EXPECT_FALSE(s.press(15, Flag::option));
    EXPECT_TRUE(s.press(15, Flag::control | Flag::option));
    EXPECT_EQ(s.commands, std::vector<OrvaneCommand>{commands::RetileActiveDisplay{}});
    // The tap asks for exactly the bound chords: 3 single ones and nine digits.
    auto chain = s.host.eventTaps().chain();
    ASSERT_EQ(chain.size(), 1u);
    const auto keys = chain[0]->keys();
    EXPECT_EQ(keys.size(), 12u);
    // The count alone would also hold for the chords from before the edit. Finding the new chord
    // shows that the running tap's grabs were renewed.
    EXPECT_NE(
        std::find(keys.begin(), keys.end(), platform::KeyChord{15, Flag::control | Flag::option}),
        keys.end());
}

TEST(HotkeyManager, ChordsHeldByOthersAreReportedOnce) {
    HotkeyScene s;
    s.host.eventTaps().setHeldByOthers({{126, Flag::control | Flag::option}});
    auto hotkeys = s.make();
    ASSERT_TRUE(hotkeys->start());
    // This edit makes the manager renew its grabs while Ctrl+Alt+Up is still held elsewhere. The
    // list below still has one entry, so a chord already reported is not reported again.
    ASSERT_TRUE(s.preferences.apply(Action::retile, Chord{15, 2}).ok());
    EXPECT_EQ(s.reports,
              std::vector<std::string>{"Tindra: shortcut Ctrl+Alt+Up is taken by another program"});
}

TEST(HotkeyManager, TapLifecycle) {
    HotkeyScene s;
    auto hotkeys = s.make();
    ASSERT_TRUE(hotkeys->start());
    // Starting a running manager succeeds and adds nothing: the tap and the registered port both
    // stay at one.
    EXPECT_TRUE(hotkeys->start());
    EXPECT_EQ(s.host.eventTaps().tapCount(), 1u);
    EXPECT_EQ(s.access.portCount(), 1u);

    // Switched off by the system: the notice switches it back on and passes.
    auto tap = s.host.eventTaps().chain().at(0);
    tap->notifyDisabled(platform::TapEvent::Kind::disabledByUserInput);
    EXPECT_TRUE(tap->isEnabled());
    EXPECT_TRUE(s.press(20, Flag::option));

    // Stopping gives back both the tap and the port. A leftover port would let the registry call
    // into a manager that no longer runs.
    hotkeys->stop();
    EXPECT_EQ(s.host.eventTaps().tapCount(), 0u);
    EXPECT_EQ(s.access.portCount(), 0u);
    EXPECT_FALSE(s.press(20, Flag::option));

    // Without trust the tap goes; after the registry was revoked a new one is dead at once.
    ASSERT_TRUE(hotkeys->start());
    s.desktop.setTrusted(false);
    // The manager is still running here, so this start has to take down the existing tap as well
    // as refuse.
    EXPECT_FALSE(hotkeys->start());
    EXPECT_EQ(s.host.eventTaps().tapCount(), 0u);
    bool lostNow = false;
    // The call is made for its effect on the registry. Trust returns on the next line, yet start()
    // still fails, so regained trust alone does not bring the hot keys back.
    EXPECT_FALSE(s.access.allows(false, lostNow));
    s.desktop.setTrusted(true);
    EXPECT_FALSE(hotkeys->start());
    EXPECT_FALSE(hotkeys->isRunning());
    EXPECT_FALSE(s.press(20, Flag::option));
}

TEST(HotkeyManager, KeysDecidedOffTheMainThreadRunOnTheMainQueue) {
    HotkeyScene s;
    auto hotkeys = s.make();
    ASSERT_TRUE(hotkeys->start());
    auto tap = s.host.eventTaps().chain().at(0);
    platform::TapEvent key;
    key.type = Type::keyDown;
    key.keyCode = 19;
    key.modifiers = Flag::option;
    // The outer optional is filled once decide() has returned. The inner one is the event to pass
    // on, and it is empty when the key was swallowed.
    std::optional<std::optional<platform::TapEvent>> answer;
    // decide() blocks this second thread until the main queue has run the decision, for up to 5000
    // ms. The test's own thread must therefore keep draining the queue, and joining before that
    // would leave nobody to run it.
    std::thread backend([&] { answer = tap->decide(key, std::chrono::milliseconds(5000)); });
    // The answer waits for the main queue.
    while (s.commands.empty()) s.runtime.drain();
    // The command can arrive before decide() has returned, so the answer may be read only after
    // the join.
    backend.join();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
    EXPECT_EQ(s.commands, std::vector<OrvaneCommand>{commands::SwitchWorkspace{"2"}});
}

}  // namespace
}  // namespace orvane
