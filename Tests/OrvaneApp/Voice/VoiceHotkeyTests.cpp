// The talk key over scripted input on virtual time: what presses, releases and other input
// between them send, and how long the watch of other input lasts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "Voice/VoiceHotkey.h"

namespace orvane {
namespace {

using platform::InputEvent;
using Event = VoiceHotkey::Event;
namespace D = platform::DeviceModifier;

/// One step of a script: at a time (seconds from the start), an input.
struct Step {
    enum class Kind {
        rightCommand,
        releaseRight,
        leftCommand,
        releaseLeft,
        rightShift,
        click,
        key,
        escape,
        scroll
    };
    // Offsets must not go down through a script, since play() advances the clock by the difference
    // between this time and the present one.
    double at;
    Kind kind;
};

// Members are built in the order declared, and each simulated piece is made from ones above it.
// The hotkey comes after `sent`, so its callback has a list to fill from the start and the fixture
// lets go of the hotkey before that list is destroyed.
struct TalkKey : ::testing::Test {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    platform::EventInjector injector{host};
    std::vector<Event> sent;
    std::shared_ptr<VoiceHotkey> hotkey =
        VoiceHotkey::make(host, runtime, desktop, [this](Event e) { sent.push_back(e); });
    // Device bits of the modifiers now down. The set lasts across steps and scripts, so a modifier
    // pressed during a hold arrives together with the talk key's own bit.
    std::uint32_t held = 0;

    TalkKey() {
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1440, 900}, "Main", "MAIN"});
        hotkey->start();
    }

    // A press and a release are the same type of event and differ just in the bits they carry. The
    // bit is set or cleared in `held` first, then the whole set is sent with the general flags
    // that D::flagsOf derives from it.
    void flags(std::uint16_t keyCode, std::uint32_t bit, bool down) {
        held = down ? held | bit : held & ~bit;
        InputEvent e;
        e.type = InputEvent::Type::flagsChanged;
        e.keyCode = keyCode;
        e.modifiers = held | D::flagsOf(held);
        injector.inject(e);
    }
    void input(Step::Kind kind) {
        using K = Step::Kind;
        InputEvent e;
        // Inside the 1440 by 900 display the constructor adds.
        e.location = {700, 450};
        switch (kind) {
            case K::rightCommand:
                return flags(54, D::rightCommand, true);
            case K::releaseRight:
                return flags(54, D::rightCommand, false);
            case K::leftCommand:
                return flags(55, D::leftCommand, true);
            case K::releaseLeft:
                return flags(55, D::leftCommand, false);
            case K::rightShift:
                return flags(60, D::rightShift, true);
            case K::click:
                return injector.click(e.location);
            // Both are plain key-down events; the key code alone tells Esc (53) from an ordinary
            // key (0).
            case K::key:
            case K::escape:
                e.type = InputEvent::Type::keyDown;
                e.keyCode = kind == K::escape ? 53 : 0;
                return injector.inject(e);
            case K::scroll:
                e.type = InputEvent::Type::scrollWheel;
                e.deltaY = -1;
                return injector.inject(e);
        }
    }
    // Times count from the clock at entry, so scripts can follow one another on one fixture. Each
    // step advances by what is left to its own time: steps at 0, 0.1 and 0.44 advance 0, 0.1 and
    // 0.34 s. Timers that fall due in between run before the next input.
    void play(const std::vector<Step>& steps, double until) {
        const double start = runtime.clock().uptimeSeconds();
        for (const auto& step : steps) {
            runtime.advance(start + step.at - runtime.clock().uptimeSeconds());
            input(step.kind);
        }
        runtime.advance(start + until - runtime.clock().uptimeSeconds());
    }
};

TEST_F(TalkKey, ScriptedPressesSendTheirEvents) {
    using K = Step::Kind;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Event> expected;
    };
    // The double-tap limit is tested from both sides: after a release at 0.1, a press at 0.44
    // comes 0.34 s later and pairs with the first tap, while one at 0.46 comes 0.36 s later and
    // does not. With three taps the third press comes 0.1 s after a release too, yet starts afresh
    // because the double tap has used up the pair before it; held for 0.6 s, it becomes a hold.
    const std::vector<Case> cases = {
        {"a short tap sends nothing", {{0, K::rightCommand}, {0.2, K::releaseRight}}, {}},
        {"a hold begins after 0.25 s and ends at the release",
         {{0, K::rightCommand}, {1.0, K::releaseRight}},
         {Event::holdBegan, Event::holdEnded}},
        {"a second press within 0.35 s of the release is a double tap, never a hold",
         {{0, K::rightCommand},
          {0.1, K::releaseRight},
          {0.44, K::rightCommand},
          {1.2, K::releaseRight}},
         {Event::doubleTapped}},
        {"a second press later than that is a fresh hold",
         {{0, K::rightCommand},
          {0.1, K::releaseRight},
          {0.46, K::rightCommand},
          {1.2, K::releaseRight}},
         {Event::holdBegan, Event::holdEnded}},
        {"a click in the first 0.25 s prevents the hold",
         {{0, K::rightCommand}, {0.1, K::click}, {1.0, K::releaseRight}},
         {}},
        {"a key in the first 0.25 s prevents the hold",
         {{0, K::rightCommand}, {0.1, K::key}, {1.0, K::releaseRight}},
         {}},
        {"a scroll during the hold cancels it",
         {{0, K::rightCommand}, {0.5, K::scroll}, {1.0, K::releaseRight}},
         {Event::holdBegan, Event::cancelled}},
        {"another modifier during the hold cancels it",
         {{0, K::rightCommand}, {0.5, K::rightShift}, {1.0, K::releaseRight}},
         {Event::holdBegan, Event::cancelled}},
        {"the left key of the same kind does nothing",
         {{0, K::leftCommand}, {1.0, K::releaseLeft}, {1.1, K::leftCommand}, {1.2, K::releaseLeft}},
         {}},
        {"Esc during a hold cancels twice",
         {{0, K::rightCommand}, {0.5, K::escape}, {1.0, K::releaseRight}},
         {Event::holdBegan, Event::cancelled, Event::cancelled}},
        {"three quick taps: a double tap, then a fresh press",
         {{0, K::rightCommand},
          {0.1, K::releaseRight},
          {0.2, K::rightCommand},
          {0.3, K::releaseRight},
          {0.4, K::rightCommand},
          {1.0, K::releaseRight}},
         {Event::doubleTapped, Event::holdBegan, Event::holdEnded}},
        {"a click between two taps prevents the double tap",
         {{0, K::rightCommand},
          {0.1, K::releaseRight},
          {0.2, K::click},
          {0.3, K::rightCommand},
          {0.4, K::releaseRight}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        // The cases share one hotkey, so two quiet seconds follow the last step. That is well past
        // the 0.35 s double-tap limit, and without it the next case's first press could pair with
        // this one's release.
        play(c.steps, c.steps.back().at + 2);
        EXPECT_EQ(sent, c.expected);
    }
}

TEST_F(TalkKey, OtherTriggersAndOff) {
    using K = Step::Kind;
    // The trigger changes while the hotkey is running, with no restart between, so the next press
    // must already follow the new choice.
    VoiceHotkey::setCurrentTrigger(desktop, VoiceTrigger::rightOption);
    play({{0, K::rightCommand}, {1.0, K::releaseRight}}, 2);
    EXPECT_TRUE(sent.empty()) << "right command is not the talk key now";
    flags(61, D::rightOption, true);
    // Twice the 0.25 s hold delay, so the press counts as a hold and not as a tap.
    runtime.advance(0.5);
    flags(61, D::rightOption, false);
    EXPECT_EQ(sent, (std::vector<Event>{Event::holdBegan, Event::holdEnded}));

    sent.clear();
    VoiceHotkey::setCurrentTrigger(desktop, VoiceTrigger::off);
    play({{0, K::rightCommand}, {1.0, K::releaseRight}}, 2);
    flags(61, D::rightOption, true);
    runtime.advance(0.5);
    flags(61, D::rightOption, false);
    EXPECT_TRUE(sent.empty());
    // Esc still cancels while other input is watched (a hands-free session).
    hotkey->watchOtherInput();
    // No hold is in progress here, so Esc sends a single cancel, not the two it sends during a
    // hold.
    input(K::escape);
    EXPECT_EQ(sent, (std::vector<Event>{Event::cancelled}));

    // An unknown stored name is the right command key.
    desktop.set(platform::Preferences::ownDomain, voiceTriggerPreference,
                platform::PlistValue{"RightCommand"});
    EXPECT_EQ(VoiceHotkey::currentTrigger(desktop), VoiceTrigger::rightCommand);
}

TEST_F(TalkKey, TheWatchOfOtherInputEndsAfterTheReleaseUnlessKept) {
    flags(54, D::rightCommand, true);
    EXPECT_TRUE(hotkey->watchesOtherInput());
    runtime.advance(3);
    EXPECT_TRUE(hotkey->watchesOtherInput()) << "watched while the key is down";
    flags(54, D::rightCommand, false);
    // The two advances bracket the end of the watch: still on 0.39 s after the release, over by
    // 0.41 s.
    runtime.advance(0.39);
    EXPECT_TRUE(hotkey->watchesOtherInput());
    runtime.advance(0.02);
    EXPECT_FALSE(hotkey->watchesOtherInput());

    bool keep = true;
    // The lambda reads `keep` by reference, so changing the local below changes the answer without
    // setting a new callback.
    hotkey->keepWatching = [&] { return keep; };
    flags(54, D::rightCommand, true);
    // Released at the same instant: even a tap too short for a hold starts the watch.
    flags(54, D::rightCommand, false);
    runtime.advance(5);
    EXPECT_TRUE(hotkey->watchesOtherInput()) << "kept while a session listens";
    keep = false;
    // Once the callback answers false, the watch has a little over a second to end; the test does
    // not ask that it end at once.
    runtime.advance(1.01);
    EXPECT_FALSE(hotkey->watchesOtherInput());

    hotkey->stop();
    // The three-second hold above has already sent events, which must not count against the
    // stopped hotkey.
    sent.clear();
    flags(54, D::rightCommand, true);
    runtime.advance(1);
    EXPECT_TRUE(sent.empty()) << "a stopped watcher hears nothing";
}

}  // namespace
}  // namespace orvane
