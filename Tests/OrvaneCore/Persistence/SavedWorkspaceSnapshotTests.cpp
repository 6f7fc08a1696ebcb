#include <gtest/gtest.h>

#include "Codec/JSONCodec.h"
#include "Persistence/SavedWorkspaceSnapshot.h"
#include "TestSupport/SampleStates.h"

namespace orvane {
namespace {

SavedWorkspaceSnapshot sampleSnapshot() {
    auto state = testing::singleWindowState();
    SavedWindowSlot slot{WindowFingerprint{"com.example.editor", std::nullopt, "Window 42", 0},
                         "U",
                         "W",
                         Rect{10, 40, 400, 300},
                         false,
                         std::nullopt,
                         std::nullopt,
                         42};
    return SavedWorkspaceSnapshot::make("Work/Play: 2", Date{787654321.125}, true, state.workspaces,
                                        "W", {"U"}, {slot});
}

TEST(SavedWorkspaceSnapshotJSON, WritesTheFileFormAndReadsItBack) {
    auto snapshot = sampleSnapshot();
    EXPECT_FALSE(snapshot.frozenHomeWorkspaceIDs.has_value());
    auto text = encodeJSON(snapshot, JSONStyle::prettySorted());
    ASSERT_TRUE(text.ok());
    EXPECT_NE(text->find(R"("savedAt": 787654321.125)"), std::string::npos) << *text;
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
    text.replace(at, 8, R"("frameX":)");
    EXPECT_FALSE(decodeJSON<SavedWorkspaceSnapshot>(text).ok());
}

TEST(SavedWorkspaceSnapshot, EmptyFrozenHomesAreStoredAbsent) {
    auto withHomes =
        SavedWorkspaceSnapshot::make("n", Date{}, false, {}, "W", {}, {}, {{"U", "W"}});
    EXPECT_TRUE(withHomes.frozenHomeWorkspaceIDs.has_value());
    EXPECT_EQ(Date::fromTimePoint(std::chrono::system_clock::from_time_t(978307200)), Date{0});
}

}  // namespace
}  // namespace orvane
