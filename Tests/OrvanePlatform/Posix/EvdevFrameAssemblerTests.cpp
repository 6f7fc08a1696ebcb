/*
 * Checks how evdev events become touch frames and which devices count as touchpads. Tests build
 * event lists with Recording and pass them to frames, which feeds the assembler one event at a
 * time and collects a frame whenever feed returns true. The assembler keeps its slots, their
 * positions and the current slot between recordings, so the later parts of a test build on the
 * earlier ones. The last test turns to EvdevTouchDevices and checks its listing and its folder
 * watch, whose notices arrive when the runtime is drained.
 */
#include "Posix/EvdevFrameAssembler.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <array>
#include <chrono>
#include <functional>
#include <thread>

#include "Posix/EvdevTouchDevices.h"
#include "Sim/ManualRuntime.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane::platform {
namespace {

/// A touchpad of four slots, x over 0..1000 and y over 0..500.
EvdevDeviceFacts touchpad() {
    EvdevDeviceFacts facts;
    facts.pointer = true;
    facts.hasPositionX = facts.hasPositionY = true;
    // Four is the lowest slot count accepted. The table of devices further down starts every row
    // from these facts and spoils them one way at a time.
    facts.slotCount = 4;
    facts.maximumX = 1000;
    facts.maximumY = 500;
    return facts;
}

// Collects events in call order; the methods return the recording itself so that calls can be
// chained. Axis and key events carry time 0, so a frame time of 12.5 can only come from the
// report.
struct Recording {
    std::vector<EvdevEvent> events;
    Recording& slot(int n) { return abs(ABS_MT_SLOT, n); }
    // The slot event has to come first, because the values after it apply to the slot selected
    // last.
    Recording& finger(int slotNumber, int id, int x, int y) {
        return slot(slotNumber)
            .abs(ABS_MT_TRACKING_ID, id)
            .abs(ABS_MT_POSITION_X, x)
            .abs(ABS_MT_POSITION_Y, y);
    }
    Recording& abs(std::uint16_t code, int value) {
        events.push_back({EV_ABS, code, value, 0});
        return *this;
    }
    Recording& key(std::uint16_t code, int value) {
        events.push_back({EV_KEY, code, value, 0});
        return *this;
    }
    Recording& syn(std::uint16_t code, double t) {
        events.push_back({EV_SYN, code, 0, t});
        return *this;
    }
};

/// The frames the recording makes, as (count, time).
std::vector<std::vector<ContactRecord>> frames(EvdevFrameAssembler& assembler,
                                               const Recording& recording,
                                               std::vector<double>* times = nullptr) {
    std::vector<std::vector<ContactRecord>> out;
    // The frame is copied as soon as feed returns true, before the next event can change the
    // assembler's state.
    for (const EvdevEvent& event : recording.events)
        if (assembler.feed(event)) {
            out.push_back(assembler.frame());
            if (times) times->push_back(assembler.frameTime());
        }
    return out;
}

TEST(EvdevFrameAssembler, FourSlotsMakeOneFrameWithYUpwards) {
    EvdevFrameAssembler assembler(touchpad());
    Recording r;
    r.finger(0, 10, 0, 0).finger(1, 11, 1000, 500).finger(2, 12, 250, 125).finger(3, 13, 500, 250);
    // The key and the plain ABS_X event describe no slot. They arrive while slot 3 is current, and
    // its x must still be 0.5 afterwards, not 0.
    r.key(BTN_TOOL_QUADTAP, 1).abs(ABS_X, 0).syn(SYN_REPORT, 12.5);
    std::vector<double> times;
    const auto made = frames(assembler, r, &times);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(times, std::vector<double>{12.5});
    // Positions are scaled to 0..1 and y is turned over: slot 2 at (250, 125) gives x = 250 / 1000
    // = 0.25 and y = 1 - 125 / 500 = 0.75.
    const std::vector<std::array<float, 2>> expected{{0, 1}, {1, 0}, {0.25f, 0.75f}, {0.5f, 0.5f}};
    ASSERT_EQ(made[0].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(made[0][i].state(), 4);
        EXPECT_FLOAT_EQ(made[0][i].x(), expected[i][0]) << i;
        EXPECT_FLOAT_EQ(made[0][i].y(), expected[i][1]) << i;
    }

    // A lifted slot (tracking id -1) leaves the frame; a moved one keeps its place.
    Recording lift;
    lift.slot(1)
        .abs(ABS_MT_TRACKING_ID, -1)
        .slot(3)
        .abs(ABS_MT_POSITION_X, 750)
        .syn(SYN_REPORT, 12.51);
    const auto after = frames(assembler, lift);
    ASSERT_EQ(after.size(), 1u);
    ASSERT_EQ(after[0].size(), 3u);
    // Contacts are in slot order, so with slot 1 gone, index 2 is slot 3 at 750 / 1000.
    EXPECT_FLOAT_EQ(after[0][2].x(), 0.75f);
}

TEST(EvdevFrameAssembler, OpenStateAndResyncAfterADrop) {
    EvdevFrameAssembler assembler(touchpad());
    // Opened with two fingers down and slot 1 current: a move needs no slot event.
    assembler.setSlot(0, 5, 100, 100);
    // The values are slot, tracking id, x and y. The move below changes x from 200 to 300 and
    // names no slot, so 0.3 at index 1 shows that setCurrentSlot took effect.
    assembler.setSlot(1, 6, 200, 100);
    assembler.setCurrentSlot(1);
    Recording move;
    move.abs(ABS_MT_POSITION_X, 300).syn(SYN_REPORT, 1);
    auto made = frames(assembler, move);
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(made[0].size(), 2u);
    EXPECT_FLOAT_EQ(made[0][1].x(), 0.3f);

    // Events were lost: half a frame, the drop, then libevdev's resync (slot 0 lifted,
    // two new fingers) ending in the report of the true state.
    Recording dropped;
    dropped.finger(2, 7, 400, 100).syn(SYN_DROPPED, 2);
    dropped.slot(0).abs(ABS_MT_TRACKING_ID, -1).finger(3, 8, 500, 100).syn(SYN_REPORT, 2.1);
    made = frames(assembler, dropped);
    // SYN_DROPPED completes no frame; the report at 2.1 makes the only one. Slot 2's finger came
    // before the drop and is not lifted by the resync, so slots 1, 2 and 3 remain at 0.3, 0.4 and
    // 0.5.
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(made[0].size(), 3u);
    EXPECT_FLOAT_EQ(made[0][0].x(), 0.3f);
    EXPECT_FLOAT_EQ(made[0][1].x(), 0.4f);
    EXPECT_FLOAT_EQ(made[0][2].x(), 0.5f);

    // A slot number beyond the device's slots is ignored.
    Recording stray;
    stray.finger(9, 9, 900, 100).syn(SYN_REPORT, 3);
    EXPECT_EQ(frames(assembler, stray)[0].size(), 3u);
}

TEST(EvdevFrameAssembler, OnlyTouchpadsWithFourSlotsAndRangesAreRead) {
    struct Row {
        const char* name;
        std::function<void(EvdevDeviceFacts&)> change;
        bool accepted;
    };
    // Positions are scaled by the axis range, so an axis whose minimum equals its maximum cannot
    // be used. The y row sets both to 40, which a check of the maximum against zero would let
    // through.
    const Row rows[] = {
        {"touchpad", [](EvdevDeviceFacts&) {}, true},
        {"five slots", [](EvdevDeviceFacts& f) { f.slotCount = 5; }, true},
        {"three slots", [](EvdevDeviceFacts& f) { f.slotCount = 3; }, false},
        {"no slots", [](EvdevDeviceFacts& f) { f.slotCount = 0; }, false},
        {"touch screen", [](EvdevDeviceFacts& f) { f.direct = true; }, false},
        {"not a pointer", [](EvdevDeviceFacts& f) { f.pointer = false; }, false},
        {"empty x range", [](EvdevDeviceFacts& f) { f.maximumX = f.minimumX; }, false},
        {"empty y range", [](EvdevDeviceFacts& f) { f.maximumY = f.minimumY = 40; }, false},
        {"no y axis", [](EvdevDeviceFacts& f) { f.hasPositionY = false; }, false},
    };
    for (const Row& row : rows) {
        // Each row gets a fresh copy, so one row's change cannot reach the next.
        EvdevDeviceFacts facts = touchpad();
        row.change(facts);
        EXPECT_EQ(EvdevFrameAssembler::isTouchpad(facts), row.accepted) << row.name;
    }
}

TEST(EvdevTouchDevices, AFolderWithoutTouchpads) {
    testing::TemporaryDirectory folder;
    // The name looks like a device node but the file is an ordinary one. It must be skipped
    // without making load fail.
    testing::writeFileText(folder.path() / "event0", "not a device");
    ManualRuntime runtime;
    EvdevTouchDevices missing(runtime.mainQueue(), (folder.path() / "absent").string());
    // A folder that does not exist is a failure, unlike an existing folder without touchpads,
    // which loads with an empty list.
    EXPECT_FALSE(missing.load());
    EvdevTouchDevices devices(runtime.mainQueue(), folder.path().string());
    ASSERT_TRUE(devices.load());
    EXPECT_EQ(devices.createList(), std::vector<TouchDevice>{});
    // Arrivals in the folder reach the main queue.
    int notices = 0;
    // The callback refers to notices, which is declared first and therefore outlives watch.
    auto watch = devices.watchDevices([&] { ++notices; });
    ASSERT_TRUE(watch.isActive());
    testing::writeFileText(folder.path() / "event1", "");
    // The notice depends on the system's timing, so the loop polls, with about one second of sleep
    // in total before it gives up.
    for (int i = 0; i < 200 && notices == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        runtime.drain();
    }
    // Creating and writing one file may cause more than one notice, so the exact number is left
    // open.
    EXPECT_GE(notices, 1);
}

}  // namespace
}  // namespace orvane::platform
