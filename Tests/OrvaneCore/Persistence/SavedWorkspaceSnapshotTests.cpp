/*
 * Exercises the snapshot of a saved workspace layout: its JSON form, its capture from a live
 * state, the comparison of layouts and the renamed copy. Capturing turns each window into a slot
 * with a fingerprint and a frame, and copies the workspace list and the pinned displays. Optional
 * parts without content are held as absent, so they leave no key in the file. The comparison
 * ignores the name, the time and the launch flag, which is how a layout captured again later can
 * be recognised as unchanged.
 */
#include <gtest/gtest.h>

#include "Codec/JSONCodec.h"
#include "Persistence/SavedWorkspaceSnapshot.h"
#include "TestSupport/SampleStates.h"
#include "TestSupport/StateBuilder.h"

#include <functional>

namespace orvane {
namespace {

SavedWorkspaceSnapshot sampleSnapshot() {
    auto state = testing::singleWindowState();
    // The fields are filled by position. The two empty values before the 42 are the pane and the
    // tab, and the 42 is the window number.
    SavedWindowSlot slot{WindowFingerprint{"com.example.editor", std::nullopt, "Window 42", 0},
                         "U",
                         "W",
                         Rect{10, 40, 400, 300},
                         false,
                         std::nullopt,
                         std::nullopt,
                         42};
    // The fraction .125 is an eighth and exact in binary, so the time can be compared for equality
    // after a round trip through text.
    return SavedWorkspaceSnapshot::make("Work/Play: 2", Date{787654321.125}, true, state.workspaces,
                                        "W", {"U"}, {slot});
}

TEST(SavedWorkspaceSnapshotJSON, WritesTheFileFormAndReadsItBack) {
    auto snapshot = sampleSnapshot();
    EXPECT_FALSE(snapshot.frozenHomeWorkspaceIDs.has_value());
    auto text = encodeJSON(snapshot, JSONStyle::prettySorted());
    ASSERT_TRUE(text.ok());
    EXPECT_NE(text->find(R"("savedAt": 787654321.125)"), std::string::npos) << *text;
    // Absent values must leave out their keys altogether, not write null.
    EXPECT_EQ(text->find("frozenHomeWorkspaceIDs"), std::string::npos);
    EXPECT_EQ(text->find("paneID"), std::string::npos);
    EXPECT_EQ(text->find("tabIndex"), std::string::npos);
    EXPECT_NE(text->find(R"("windowID": 42)"), std::string::npos);
    auto decoded = decodeJSON<SavedWorkspaceSnapshot>(*text);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description();
    EXPECT_EQ(*decoded, snapshot);
}

TEST(SavedWorkspaceSnapshotJSON, ASlotWithoutFrameFailsTheWholeSnapshot) {
    auto text = *encodeJSON(sampleSnapshot());
    auto at = text.find(R"("frame":)");
    ASSERT_NE(at, std::string::npos);
    // The 8 characters of "frame": with its quotes and colon are replaced, so the JSON stays well
    // formed and only the required key is missing. One bad slot rejects the snapshot; it is not
    // dropped on its own.
    text.replace(at, 8, R"("frameX":)");
    EXPECT_FALSE(decodeJSON<SavedWorkspaceSnapshot>(text).ok());
}

TEST(SavedWorkspaceSnapshot, EmptyFrozenHomesAreStoredAbsent) {
    auto withHomes =
        SavedWorkspaceSnapshot::make("n", Date{}, false, {}, "W", {}, {}, {{"U", "W"}});
    // A table with an entry is kept, while sampleSnapshot() passes none and gets an absent one.
    EXPECT_TRUE(withHomes.frozenHomeWorkspaceIDs.has_value());
    // Date counts seconds from the start of 2001 in UTC, which is 978307200 in Unix time.
    EXPECT_EQ(Date::fromTimePoint(std::chrono::system_clock::from_time_t(978307200)), Date{0});
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

using testing::StateBuilder;

// Window 12 is added before 7, so slots in ascending order cannot come from the order of these
// calls. Only 12 gets another app; 7 and 30 share the builder's default, though they sit in
// different workspaces.
OrvaneState threeWindowState() {
    return StateBuilder()
        .display("D1")
        .workspace("W1", "Main")
        .workspace("W2", "Other")
        .tree("W1", "D1", testing::leaf("A", {7, 12}))
        .window(12, "W1", "D1", [](WindowRecord& w) { w.bundleID = "com.example.mail"; })
        .windows("W1", "D1", {7})
        .window(30, "W2", "D1",
                [](WindowRecord& w) {
                    w.setMinimized(true);
                    w.pinnedAllWorkspaces = true;
                })
        .build();
}

TEST(SavedWorkspaceSnapshotCapture, OneSlotPerWindowInAscendingNumberAndTheWholeWorkspaceList) {
    OrvaneState state = threeWindowState();
    auto snapshot = SavedWorkspaceSnapshot::capturing(state, "Desk", Date{42.5}, true);
    EXPECT_EQ(snapshot.name, "Desk");
    EXPECT_EQ(snapshot.savedAt, Date{42.5});
    EXPECT_TRUE(snapshot.launchMissingApps);
    EXPECT_EQ(snapshot.workspaces, state.workspaces);
    EXPECT_EQ(snapshot.activeWorkspaceID, "W1");
    EXPECT_FALSE(snapshot.frozenHomeWorkspaceIDs.has_value());

    ASSERT_EQ(snapshot.slots.size(), 3u);
    std::vector<uint32_t> order;
    for (const auto& slot : snapshot.slots) {
        order.push_back(*slot.windowID);
        // Pane and tab stay absent even for windows 7 and 12, which do sit in pane A of the tree.
        EXPECT_FALSE(slot.paneID.has_value());
        EXPECT_FALSE(slot.tabIndex.has_value());
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{7, 12, 30}));
    // Ordinals count per app: 7 and 30 are the editor's first and second window.
    EXPECT_EQ(snapshot.slots[0].fingerprint.ordinal, 0);
    EXPECT_EQ(snapshot.slots[1].fingerprint,
              (WindowFingerprint{"com.example.mail", std::nullopt, "Window 12", 0}));
    // The count of an app's windows runs across workspaces: 30 is in W2 and still follows 7 from
    // W1.
    EXPECT_EQ(snapshot.slots[2].fingerprint.ordinal, 1);
    EXPECT_TRUE(snapshot.slots[2].pinnedAllWorkspaces);
    EXPECT_EQ(snapshot.slots[0].frame, state.windows.at(7).frame);

    OrvaneState empty = state;
    // Capturing accepts a state without windows and still takes the whole workspace list; passing
    // over empty desktops is left to the caller.
    empty.windows.clear();
    auto bare = SavedWorkspaceSnapshot::capturing(empty, "Bare", Date{}, false);
    EXPECT_TRUE(bare.slots.empty());
    EXPECT_EQ(bare.workspaces.size(), 2u);
}

TEST(SavedWorkspaceSnapshotCapture, FrozenHomesComeAlongAndAnEmptyTableStaysAbsent) {
    OrvaneState state =
        StateBuilder().display("D1").workspace("W1", "Main").frozen("D1", "W1").build();
    auto snapshot = SavedWorkspaceSnapshot::capturing(state, "F", Date{}, false);
    // Freezing D1 in the builder both pins the display and records its home workspace.
    EXPECT_EQ(snapshot.pinnedDisplayUUIDs, (std::set<std::string>{"D1"}));
    EXPECT_EQ(snapshot.frozenHomeWorkspaceIDs, (std::map<std::string, std::string>{{"D1", "W1"}}));

    // A table that is present but empty is captured as absent, so both ways of having no homes
    // give the same snapshot.
    state.frozenHomes = std::map<std::string, std::string>{};
    EXPECT_FALSE(
        SavedWorkspaceSnapshot::capturing(state, "F", Date{}, false).frozenHomeWorkspaceIDs);
}

TEST(SavedWorkspaceSnapshotCapture, SameLayoutIgnoresNameTimeAndLaunchFlagOnly) {
    OrvaneState state = threeWindowState();
    // The two captures differ in exactly the three values that the comparison ignores.
    auto first = SavedWorkspaceSnapshot::capturing(state, "One", Date{1}, false);
    auto second = SavedWorkspaceSnapshot::capturing(state, "Two", Date{2}, true);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.hasSameLayout(second));

    // Each change touches a different part of the layout. The title counts because it is part of
    // the window's fingerprint.
    std::vector<std::function<void(OrvaneState&)>> changes{
        [](OrvaneState& s) { s.windows.at(7).frame.x += 1; },
        [](OrvaneState& s) { s.workspaces[1].name = "Renamed"; },
        [](OrvaneState& s) { s.activeWorkspaceID = "W2"; },
        [](OrvaneState& s) { s.pinnedDisplayUUIDs.insert("D1"); },
        [](OrvaneState& s) { s.windows.at(12).title = "Inbox"; },
    };
    for (std::size_t index = 0; index < changes.size(); ++index) {
        // Each change starts from a fresh copy, so no difference can come from an earlier one.
        OrvaneState changed = state;
        changes[index](changed);
        // Name, time and flag equal those of the first capture, so only the change can make the
        // layouts differ.
        EXPECT_FALSE(
            first.hasSameLayout(SavedWorkspaceSnapshot::capturing(changed, "One", Date{1}, false)))
            << "change " << index;
    }
}

TEST(SavedWorkspaceSnapshot, RenamedKeepsTheTimeAndTheLaunchFlag) {
    auto snapshot = sampleSnapshot();
    // The empty table is set on the field directly, past make(), and must still be absent in the
    // renamed copy.
    snapshot.frozenHomeWorkspaceIDs = std::map<std::string, std::string>{};
    auto copy = snapshot.renamed("Autosave - Previous Session");
    EXPECT_EQ(copy.name, "Autosave - Previous Session");
    EXPECT_EQ(copy.savedAt, snapshot.savedAt);
    EXPECT_TRUE(copy.launchMissingApps);
    EXPECT_EQ(copy.slots, snapshot.slots);
    EXPECT_FALSE(copy.frozenHomeWorkspaceIDs.has_value());
}

}  // namespace
}  // namespace orvane
