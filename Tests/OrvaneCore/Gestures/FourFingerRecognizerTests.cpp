/*
 * Feeds scripted touch frames to FourFingerRecognizer and compares the events that come back.
 * FrameScript builds the frames by landing, moving and lifting fingers at given times, and run
 * plays them through one recognizer in order. Travels and velocities are compared with a small
 * tolerance, event kinds exactly. Besides the events, the tests check ownsHand after the last
 * frame, and endingEvent for a gesture cut off in progress. A recognizer keeps state between
 * frames, so each script starts with a new one.
 */
#include "Gestures/FourFingerRecognizer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TestSupport/FrameScript.h"

namespace orvane {
namespace {

using namespace four_finger;
using testing::FrameScript;

// The recognizer is taken by reference so that the caller can still ask it for ownsHand or
// endingEvent after the last frame.
std::vector<FourFingerEvent> run(FourFingerRecognizer& recognizer, const FrameScript& script) {
    std::vector<FourFingerEvent> events;
    for (const auto& frame : script.frames()) {
        auto produced = recognizer.feed(frame.touches, frame.time);
        events.insert(events.end(), produced.begin(), produced.end());
    }
    return events;
}

/// Equal kinds and payloads within 1e-4 (the travels are float sums).
bool near(const FourFingerEvent& a, const FourFingerEvent& b) {
    // Different kinds never match, and this check is what lets the std::get calls on b below
    // succeed without throwing.
    if (a.index() != b.index()) return false;
    auto close = [](float x, float y) { return std::abs(x - y) <= 1e-4f; };
    if (auto* x = std::get_if<HorizontalBegan>(&a))
        return close(x->travel, std::get<HorizontalBegan>(b).travel);
    if (auto* x = std::get_if<HorizontalChanged>(&a))
        return close(x->travel, std::get<HorizontalChanged>(b).travel);
    if (auto* x = std::get_if<HorizontalEnded>(&a)) {
        const auto& y = std::get<HorizontalEnded>(b);
        return close(x->travel, y.travel) && close(x->velocity, y.velocity);
    }
    // The remaining kinds are compared by kind alone.
    return true;
}

void expectEvents(const std::vector<FourFingerEvent>& actual,
                  const std::vector<FourFingerEvent>& expected, const std::string& label) {
    // The sizes are compared first, so the loop never indexes past the shorter list; it stops at
    // the first mismatch, and the message prints both lists whole.
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i) same = near(actual[i], expected[i]);
    EXPECT_TRUE(same) << label << "\n  got:      " << describe(actual)
                      << "\n  expected: " << describe(expected);
}

TEST(FourFingerRecognizer, WorkedSwipeReleasesWithItsVelocity) {
    FourFingerRecognizer recognizer;
    FrameScript script;
    // The centroid starts at x 0.500, and the recognizer is fed by hand here so that each frame's
    // events can be checked on their own.
    script.land(4, {0.500f, 0.400f}, 0.05f, 0.000);
    // The lock happens at 0.520 but reports 0.012, which puts the origin at 0.520 - 0.012 = 0.508.
    // Later travels count from there: 0.550 - 0.508 = 0.042 and 0.580 - 0.508 = 0.072.
    const std::pair<TouchPoint, std::vector<FourFingerEvent>> rows[] = {
        {{0.505f, 0.401f}, {}},
        {{0.520f, 0.402f}, {HorizontalBegan{0.012f}}},
        {{0.550f, 0.403f}, {HorizontalChanged{0.042f}}},  // origin.x at 0.508
        {{0.580f, 0.404f}, {HorizontalChanged{0.072f}}},
    };
    expectEvents(recognizer.feed(script.frames()[0].touches, 0.0), {Contact{}}, "landing");
    double t = 0.0;
    for (const auto& [centroid, events] : rows) {
        t += 0.010;
        script.moveTo(centroid, t);
        expectEvents(recognizer.feed(script.touches(), t), events, describe(events));
        EXPECT_TRUE(recognizer.ownsHand());
    }
    // The velocity comes from the travel samples: 0.012 at 0.020 s and 0.072 at 0.040 s give 0.060
    // / 0.020 = 3.0. The lift at 0.050 s adds no sample.
    expectEvents(recognizer.feed({}, 0.050), {HorizontalEnded{0.072f, 3.0f}}, "lift");
    EXPECT_FALSE(recognizer.ownsHand());
}

struct Row {
    const char* name;
    // Appends the row's frames to an empty script; times are in seconds and must be given in
    // rising order.
    std::function<void(FrameScript&)> frames;
    std::vector<FourFingerEvent> events;
    // Most gestures that end by lifting all fingers leave this false, while one that ends with
    // fingers still down keeps the hand.
    bool ownsHandAfter = false;
};

constexpr TouchPoint middle{0.5f, 0.5f};

TEST(FourFingerRecognizer, TransitionsOfSmallFrameScripts) {
    // Neighbouring rows bracket a limit from both sides: vertical travel of 0.05 against 0.07, a
    // spread ratio of 0.0703125 / 0.0625 = 1.125 against 1.25, and a lift after 0.29 s against
    // 0.31 s.
    const Row rows[] = {
        {"three fingers are no hand", [](FrameScript& s) { s.land(3, middle, 0.05f, 0); }, {}},
        {"four fingers one by one",
         [](FrameScript& s) { s.land(1, middle, 0.05f, 0).add(1, 0.01).add(1, 0.02).add(1, 0.03); },
         {Contact{}},
         true},
        {"five fingers are a hand",
         [](FrameScript& s) { s.land(5, middle, 0.05f, 0); },
         {Contact{}},
         true},
        {"horizontal lock reports the lock distance after a 0.05 jump",
         [](FrameScript& s) { s.land(4, middle, 0.05f, 0).moveBy(0.05f, 0, 0.01); },
         {Contact{}, HorizontalBegan{0.012f}},
         true},
        {"leftward lock",
         [](FrameScript& s) { s.land(4, middle, 0.05f, 0).moveBy(-0.05f, 0, 0.01); },
         {Contact{}, HorizontalBegan{-0.012f}},
         true},
        {"a 0.03125 tie goes vertical and never locks",
         [](FrameScript& s) {
             // Powers of two are exact in binary, so both axes move by precisely the same amount
             // and rounding cannot break the tie.
             s.land(4, middle, 0.0625f, 0).moveBy(0.03125f, 0.03125f, 0.01).liftAll(0.02);
         },
         {Contact{}, Cancelled{}}},
        {"vertical 0.05 then lift is cancelled",
         [](FrameScript& s) { s.land(4, middle, 0.05f, 0).moveBy(0, 0.05f, 0.01).liftAll(0.02); },
         {Contact{}, Cancelled{}}},
        {"vertical 0.07 swipes up at once",
         [](FrameScript& s) { s.land(4, middle, 0.05f, 0).moveBy(0, 0.07f, 0.01); },
         {Contact{}, SwipeUp{}},
         true},
        {"swipe down",
         [](FrameScript& s) { s.land(4, middle, 0.05f, 0).moveBy(0, -0.07f, 0.01); },
         {Contact{}, SwipeDown{}},
         true},
        {"vertical gives way to a clearly horizontal move",
         [](FrameScript& s) {
             // At first 0.012 up locks vertical; then the hand is 0.03 to the right against 0.012
             // up, and the horizontal lock takes over.
             s.land(4, middle, 0.05f, 0).moveBy(0, 0.012f, 0.01).moveTo({0.53f, 0.512f}, 0.02);
         },
         {Contact{}, HorizontalBegan{0.012f}},
         true},
        {"a tracked swipe that turns vertical ends and swipes",
         [](FrameScript& s) {
             // The horizontal swipe has to be closed with its own ended event before the vertical
             // one is reported; its single sample gives velocity 0.
             s.land(4, middle, 0.05f, 0).moveBy(0.02f, 0, 0.01).moveBy(0, 0.07f, 0.02);
         },
         {Contact{}, HorizontalBegan{0.012f}, HorizontalEnded{0.012f, 0}, SwipeUp{}},
         true},
        {"nothing after swipeUp until a finger lifts and lands again",
         [](FrameScript& s) {
             // The moves at 0.02 and 0.03 would be swipes of their own but stay silent. Going from
             // four fingers to three and back to four starts a new gesture, hence the second
             // Contact.
             s.land(4, middle, 0.05f, 0)
                 .moveBy(0, 0.07f, 0.01)
                 .moveBy(0.1f, 0, 0.02)
                 .moveBy(0, -0.1f, 0.03)
                 .lift(1, 0.04)
                 .add(1, 0.05);
         },
         {Contact{}, SwipeUp{}, Contact{}},
         true},
        {"done waits for every finger to leave",
         [](FrameScript& s) {
             // Two fingers remain at 0.02 without any event; only the empty frame at 0.03 releases
             // the hand.
             s.land(4, middle, 0.05f, 0).moveBy(0, 0.07f, 0.01).lift(2, 0.02).liftAll(0.03);
         },
         {Contact{}, SwipeUp{}}},
        {"a 0.078125 spread against 0.0625 is a pinch",
         [](FrameScript& s) { s.land(4, middle, 0.0625f, 0).spreadTo(0.078125f, 0.01); },
         {Contact{}, Cancelled{}},
         true},
        {"a smaller spread change is no pinch",
         [](FrameScript& s) { s.land(4, middle, 0.0625f, 0).spreadTo(0.0703125f, 0.01); },
         {Contact{}},
         true},
        {"a pinch while tracking under 0.05 ends the swipe",
         [](FrameScript& s) {
             // The travel is still 0.012 when the spread grows by a ratio of 1.25, so the pinch
             // wins and closes the swipe.
             s.land(4, middle, 0.0625f, 0).moveBy(0.02f, 0, 0.01).spreadTo(0.078125f, 0.02);
         },
         {Contact{}, HorizontalBegan{0.012f}, HorizontalEnded{0.012f, 0}},
         true},
        {"spreading past 0.05 of travel is no pinch",
         [](FrameScript& s) {
             // The travel is 0.012 + 0.05 = 0.062 before the fingers spread, so the swipe goes on.
             // The spreading frame leaves the centroid in place, yet still produces a change event
             // with the same travel.
             s.land(4, middle, 0.0625f, 0)
                 .moveBy(0.02f, 0, 0.01)
                 .moveBy(0.05f, 0, 0.02)
                 .spreadTo(0.1f, 0.03);
         },
         {Contact{}, HorizontalBegan{0.012f}, HorizontalChanged{0.062f}, HorizontalChanged{0.062f}},
         true},
        {"tap: 0.29 s with a drift of 0.011",
         [](FrameScript& s) { s.land(4, middle, 0.05f, 0).moveBy(0.011f, 0, 0.1).liftAll(0.29); },
         {Contact{}, Tap{}}},
        {"0.31 s is too long for a tap",
         [](FrameScript& s) { s.land(4, middle, 0.05f, 0).liftAll(0.31); },
         {Contact{}, Cancelled{}}},
        {"a diagonal drift of 0.009 locks no axis but is too far for a tap",
         [](FrameScript& s) {
             // Each axis stays under the 0.012 lock distance, but the straight distance is about
             // 0.0127.
             s.land(4, middle, 0.05f, 0).moveBy(0.009f, 0.009f, 0.05).liftAll(0.1);
         },
         {Contact{}, Cancelled{}}},
        {"a tap's time runs to the first frame with a finger missing",
         [](FrameScript& s) { s.land(4, middle, 0.05f, 0).lift(1, 0.28).hold(0.37); },
         {Contact{}, Tap{}},
         true},
        {"three fingers for 0.08 s end the gesture",
         [](FrameScript& s) {
             // The finger is missing from 0.02 to 0.1, which is 0.08 s, and the swipe ends
             // although three fingers are still down.
             s.land(4, middle, 0.05f, 0).moveBy(0.02f, 0, 0.01).lift(1, 0.02).hold(0.1);
         },
         {Contact{}, HorizontalBegan{0.012f}, HorizontalEnded{0.012f, 0}},
         true},
        {"a short dropout keeps tracking and discards the movement made meanwhile",
         [](FrameScript& s) {
             // The finger is away for 0.04 s only. The 0.03 moved meanwhile is left out, so travel
             // resumes at 0.012, and the next 0.01 makes it 0.022.
             s.land(4, middle, 0.05f, 0)
                 .moveBy(0.02f, 0, 0.01)
                 .lift(1, 0.02)
                 .moveBy(0.03f, 0, 0.05)
                 .add(1, 0.06)
                 .moveBy(0.01f, 0, 0.07);
         },
         {Contact{}, HorizontalBegan{0.012f}, HorizontalChanged{0.012f}, HorizontalChanged{0.022f}},
         true},
        {"4 -> 5 -> 4 while tracking: no jump and no pinch",
         [](FrameScript& s) {
             // The fifth finger lands off-centre and shifts the centroid, so the origin has to
             // move with it. Both changes of finger count repeat the last travel, 0.012 and then
             // 0.022, and only the real moves add 0.01 each.
             s.land(4, middle, 0.05f, 0)
                 .moveBy(0.02f, 0, 0.01)
                 .add(1, 0.02, {0.04f, 0.01f})
                 .moveBy(0.01f, 0, 0.03)
                 .lift(1, 0.04)
                 .moveBy(0.01f, 0, 0.05);
         },
         {Contact{}, HorizontalBegan{0.012f}, HorizontalChanged{0.012f}, HorizontalChanged{0.022f},
          HorizontalChanged{0.022f}, HorizontalChanged{0.032f}},
         true},
        {"velocity over samples 0.005 s apart is 0",
         [](FrameScript& s) {
             // Dividing 0.010 by 0.005 s would give 2.0; a span this short is expected to yield no
             // velocity at all.
             s.land(4, middle, 0.05f, 0)
                 .moveBy(0.02f, 0, 0.01)
                 .moveBy(0.01f, 0, 0.015)
                 .liftAll(0.02);
         },
         {Contact{}, HorizontalBegan{0.012f}, HorizontalChanged{0.022f},
          HorizontalEnded{0.022f, 0}}},
        {"velocity of a single sample is 0",
         [](FrameScript& s) { s.land(4, middle, 0.05f, 0).moveBy(0.02f, 0, 0.01).liftAll(0.02); },
         {Contact{}, HorizontalBegan{0.012f}, HorizontalEnded{0.012f, 0}}},
        {"4 -> 2 ends at once with the velocity of the last 0.06 s",
         [](FrameScript& s) {
             const double step = 1.0 / 64;  // exact times: the window holds three steps
             // The last three moves add 0.010 each, so 0.030 / (3/64) = 0.64. Counting the slow
             // moves before them as well would give 0.032 / (5/64), about 0.41.
             s.land(4, middle, 0.05f, 0)
                 .moveTo({0.52f, 0.5f}, step)
                 .moveTo({0.521f, 0.5f}, 2 * step)
                 .moveTo({0.522f, 0.5f}, 3 * step)
                 .moveTo({0.532f, 0.5f}, 4 * step)
                 .moveTo({0.542f, 0.5f}, 5 * step)
                 .moveTo({0.552f, 0.5f}, 6 * step)
                 .lift(2, 7 * step);
         },
         {Contact{}, HorizontalBegan{0.012f}, HorizontalChanged{0.013f}, HorizontalChanged{0.014f},
          HorizontalChanged{0.024f}, HorizontalChanged{0.034f}, HorizontalChanged{0.044f},
          HorizontalEnded{0.044f, 0.64f}},
         true},
    };
    // A new recognizer and script per row keep one row's leftover state out of the next.
    for (const Row& row : rows) {
        FourFingerRecognizer recognizer;
        FrameScript script;
        row.frames(script);
        expectEvents(run(recognizer, script), row.events, row.name);
        EXPECT_EQ(recognizer.ownsHand(), row.ownsHandAfter) << row.name;
    }
}

TEST(FourFingerRecognizer, EndingEventOfAGestureInProgress) {
    FourFingerRecognizer recognizer;
    // With no gesture begun there is nothing to end, so the result is empty.
    EXPECT_FALSE(recognizer.endingEvent());
    FrameScript script;
    script.land(4, middle, 0.05f, 0);
    run(recognizer, script);
    EXPECT_EQ(recognizer.endingEvent(), FourFingerEvent{Cancelled{}});
    // The script keeps its earlier frames, so each new recognizer below replays the whole gesture
    // from the landing on.
    script.moveBy(0.03f, 0, 0.01).moveBy(0.01f, 0, 0.02);
    FourFingerRecognizer tracking;
    run(tracking, script);
    // The assertion stops the test before an empty optional would be dereferenced.
    ASSERT_TRUE(tracking.endingEvent());
    // Locking at 0.012 and moving on by 0.01 gives a travel of 0.022.
    EXPECT_TRUE(near(*tracking.endingEvent(), HorizontalEnded{0.022f, 0}));
    script.moveBy(0, 0.1f, 0.03);  // turns vertical: done, nothing left to end
    FourFingerRecognizer done;
    run(done, script);
    // The fingers are still down after the vertical swipe, so the hand stays owned even though no
    // event is owed.
    EXPECT_TRUE(done.ownsHand());
    EXPECT_FALSE(done.endingEvent());
}

}  // namespace
}  // namespace orvane
