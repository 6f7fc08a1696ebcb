/*
 * Feeds made-up touchpad frames to a four-finger gesture monitor and checks the touches it counts,
 * the events it emits and how long it keeps the hand for itself. HandScene bundles the monitor
 * with simulated touchpads, a desktop, a log and a virtual clock; make() starts the monitor, so
 * conditions that must hold at the start are set on the scene first. Frames then go in through the
 * pads or a FrameScript, and results are read from the event list, the recorded device calls and
 * the trace file. Device notices take effect once the virtual clock advances.
 */
#include "Gestures/MultitouchGestureMonitor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "HandScene.h"

namespace orvane {
namespace {

using namespace four_finger;
using platform::ContactRecord;
using testing::FrameScript;
using testing::HandScene;

// Flushes first, since lines still buffered in the trace would be absent from the file read back
// here.
std::string readTrace(HandScene& s) {
    s.trace.flush();
    std::ifstream in(s.folder.path() / "trace.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(MultitouchGestureMonitor, RecordRuleCountsTouchingContacts) {
    struct Row {
        std::vector<std::int32_t> states;
        std::size_t touching;
    };
    // Once one record has a known state, only states 3 and 4 count as touching. {3, 4, 4, 5} gives
    // 3 because 5 is known but not touching, while {8, 9, 0} holds no known state, so all 3
    // records count.
    const Row rows[] = {
        {{0, 0, 0, 0}, 4},                  // no known state: every record touches
        {{2, 0, 0, 0}, 0},                  // a known state and none touching: no touches
        {{3, 4, 4, 5}, 3}, {{8, 9, 0}, 3},  // 8 and above are no known state either
        {{7, 1}, 0},       {{}, 0},
    };
    for (const Row& row : rows) {
        std::vector<ContactRecord> records;
        for (std::size_t i = 0; i < row.states.size(); ++i)
            records.push_back(
                ContactRecord::make(row.states[i], 0.1f * static_cast<float>(i), 0.5f));
        // An empty row goes in as a null pointer with count 0, which must give no touches.
        const auto touches = MultitouchGestureMonitor::touchesOf(
            records.empty() ? nullptr : records.data(), static_cast<std::int32_t>(records.size()));
        EXPECT_EQ(touches.size(), row.touching) << ::testing::PrintToString(row.states);
    }
    // Touches keep their records' positions and order.
    const ContactRecord mixed[] = {ContactRecord::make(4, 0.25f, 0.75f),
                                   ContactRecord::make(1, 0.5f, 0.5f),
                                   ContactRecord::make(3, 0.125f, 0.5f)};
    EXPECT_EQ(MultitouchGestureMonitor::touchesOf(mixed, 3),
              (std::vector<TouchPoint>{{0.25f, 0.75f}, {0.125f, 0.5f}}));
    // The count decides, not the pointer: with 0 the three records behind it are ignored.
    EXPECT_TRUE(MultitouchGestureMonitor::touchesOf(mixed, 0).empty());
}

TEST(MultitouchGestureMonitor, FramesBecomeEventsAndOwnership) {
    HandScene s;
    s.make();
    EXPECT_EQ(s.ui.logLines(), std::vector<std::string>{});
    EXPECT_EQ(s.pads.calls(), (std::vector<std::string>{"createList", "register 1", "start 1 0"}));

    // A frame of records as the device gives them: three touching, one resting (state 5).
    s.pads.sendFrame(s.pad,
                     {ContactRecord::make(3, 0.4f, 0.5f), ContactRecord::make(4, 0.5f, 0.5f),
                      ContactRecord::make(4, 0.6f, 0.5f), ContactRecord::make(5, 0.7f, 0.5f)},
                     0);
    // Three touches are one short of a hand, so the frame is counted but neither emits an event
    // nor takes ownership.
    EXPECT_EQ(s.monitor->lastTouchCount(), 3);
    EXPECT_FALSE(s.monitor->ownsHand());
    EXPECT_TRUE(s.events.empty());

    s.runtime.advance(1);
    s.landHand(1.0);
    EXPECT_EQ(s.events, (std::vector<FourFingerEvent>{Contact{}}));
    EXPECT_TRUE(s.monitor->ownsHand());
    EXPECT_EQ(s.monitor->lastTouchCount(), 4);
    const double landedAt = s.now();
    EXPECT_DOUBLE_EQ(s.monitor->ownedUntil(), landedAt + 0.3);

    // The hand lifts 0.1 s later: the tap ends ownership, and ownedUntil stays 0.3 s after
    // the last owned frame; an empty frame does not move it.
    s.runtime.advance(0.1);
    s.pads.sendFrame(s.pad, {}, 1.1);
    EXPECT_EQ(s.events, (std::vector<FourFingerEvent>{Contact{}, Tap{}}));
    EXPECT_FALSE(s.monitor->ownsHand());
    EXPECT_EQ(s.monitor->lastTouchCount(), 0);
    EXPECT_DOUBLE_EQ(s.monitor->ownedUntil(), landedAt + 0.3);
    EXPECT_TRUE(s.monitor->ownsHandForScroll(s.now()));
    // The end is exclusive: scrolling is still owned 0.1 s after landing, but no longer at exactly
    // 0.3 s.
    EXPECT_FALSE(s.monitor->ownsHandForScroll(landedAt + 0.3));

    const std::string trace = readTrace(s);
    EXPECT_NE(trace.find("multitouch devices attached=1"), std::string::npos) << trace;
    // The trace keeps the raw states, so the resting 5 shows up in count=4 although touching is 3.
    EXPECT_NE(trace.find("frame count=4 states=3,4,4,5 touching=3"), std::string::npos) << trace;
    EXPECT_NE(trace.find("gesture contact\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("gesture tap\n"), std::string::npos) << trace;
}

TEST(MultitouchGestureMonitor, DeviceNoticesWithinASecondReattachOnce) {
    HandScene s;
    s.make();
    s.pads.clearCalls();
    const platform::TouchDevice second = s.pads.addDevice();
    s.runtime.advance(0.3);
    s.desktop.postSystemEvent(platform::SystemEvent::didWake);
    s.runtime.advance(0.3);
    s.pads.removeDevice(second);
    s.runtime.advance(0.3);
    EXPECT_TRUE(s.pads.calls().empty());
    s.runtime.advance(0.2);
    // The old registration is undone before the list is read again. The second device came and
    // went within the wait, so it is never registered; its number is not reused, and the next
    // device is 3.
    EXPECT_EQ(s.pads.calls(), (std::vector<std::string>{"unregister 1", "stop 1", "createList",
                                                        "register 1", "start 1 0"}));
    // A later notice schedules a new re-attach.
    s.pads.clearCalls();
    s.pads.addDevice();
    s.runtime.advance(1.0);
    EXPECT_EQ(s.pads.calls(),
              (std::vector<std::string>{"unregister 1", "stop 1", "createList", "register 1",
                                        "start 1 0", "register 3", "start 3 0"}));
}

TEST(MultitouchGestureMonitor, ReattachEndsTheGestureInProgress) {
    HandScene s;
    s.make();
    FrameScript script;
    script.land(4, {0.5f, 0.5f}, 0.05f, 0).moveBy(0.03f, 0, 0.01).moveBy(0.01f, 0, 0.02);
    s.play(script);
    ASSERT_EQ(s.events.size(), 3u);  // contact, began, changed(0.022)
    s.pads.addDevice();
    s.runtime.advance(1.0);
    ASSERT_EQ(s.events.size(), 4u);
    const auto* ended = std::get_if<HorizontalEnded>(&s.events.back());
    ASSERT_NE(ended, nullptr) << describe(s.events);
    EXPECT_NEAR(ended->travel, 0.022f, 1e-5);
    // The end carries the last reported travel, but velocity 0 instead of one worked out from the
    // moves before it.
    EXPECT_EQ(ended->velocity, 0);
    EXPECT_EQ(s.monitor->lastTouchCount(), 0);
    EXPECT_FALSE(s.monitor->ownsHand());

    // The fingers still resting on the first trackpad land anew.
    s.play(FrameScript().land(4, {0.5f, 0.5f}, 0.05f, 1.1));
    EXPECT_EQ(s.events.back(), FourFingerEvent{Contact{}});

    // A hand whose gesture already ended is reset without a further event.
    s.play(FrameScript().land(4, {0.5f, 0.5f}, 0.05f, 1.2).moveBy(0, 0.1f, 1.21));
    const std::size_t count = s.events.size();
    s.pads.addDevice();
    s.runtime.advance(1.0);
    EXPECT_EQ(s.events.size(), count);
}

TEST(MultitouchGestureMonitor, NoFrameworkOrNoList) {
    HandScene missing;
    missing.pads.setFrameworkMissing(true);
    missing.make();
    EXPECT_EQ(missing.ui.logLines(),
              std::vector<std::string>{"Orvane: no touchpad can be read; four-finger gestures "
                                       "disabled"});
    // Without the framework even a direct attach makes no device call, and a device added later
    // starts no rescan.
    EXPECT_EQ(missing.monitor->attachDevices(), 0);
    EXPECT_TRUE(missing.pads.calls().empty());
    missing.pads.addDevice();
    missing.runtime.advance(2);
    EXPECT_TRUE(missing.pads.calls().empty());
    EXPECT_EQ(missing.ui.logLines().size(), 1u);

    // A list that answers none: logged once at start, still watching, so a later device is
    // attached by a rescan.
    HandScene none;
    none.pads.setListAnswersNone(true);
    none.make();
    EXPECT_EQ(none.ui.logLines().size(), 1u);
    none.pads.setListAnswersNone(false);
    none.pads.addDevice();
    none.runtime.advance(1.0);
    EXPECT_TRUE(none.pads.isStarted(none.pad));
    EXPECT_EQ(none.ui.logLines().size(), 1u);
}

}  // namespace
}  // namespace orvane
