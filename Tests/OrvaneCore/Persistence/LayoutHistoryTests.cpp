/*
 * Exercises an archive of states kept as JSON files in a "history" folder, each named by a UTC
 * stamp and a slug of the reason. The stamp has a fixed width and comes first, so sorting by name
 * sorts by time; listing, loading by position and pruning all rest on that order. The tests pass
 * the time to archive() themselves, one millisecond apart where order matters, and number the
 * states so that a loaded one shows which entry it came from.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "Codec/JSONCodec.h"
#include "Persistence/LayoutHistory.h"
#include "TestSupport/SampleStates.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using namespace std::chrono;
using testing::readFileText;
using testing::TemporaryDirectory;
using testing::writeFileText;

/// 17 December 2026, 10:47:34.123 UTC, plus `offset` milliseconds.
system_clock::time_point moment(int64_t offset = 0) {
    // sys_days counts in UTC, so the local time zone has no effect. An offset of 41 gives 34.164
    // s, still within the same second.
    return sys_days{2026y / December / 17} + 10h + 47min + 34s + 123ms + milliseconds(offset);
}

OrvaneState numbered(int n) {
    OrvaneState state = testing::singleWindowState();
    state.workspaces[0].name = "state " + std::to_string(n);
    return state;
}

TEST(LayoutHistory, StampAndSlug) {
    EXPECT_EQ(LayoutHistory::stamp(moment()), "20261217-104734-123");
    // Small values show the zero padding, which keeps stamps equally long and therefore sortable
    // as text.
    EXPECT_EQ(LayoutHistory::stamp(sys_days{2001y / January / 2} + 3h + 4min + 5s + 6ms),
              "20010102-030405-006");

    // Letters and digits of several scripts stay, in lower case, and each other character becomes
    // one dash without merging. The two dots and the slash of "../etc" give three dashes, so no
    // path separator survives. The emoji has four bytes but gives a single dash, as the count goes
    // by character.
    const std::pair<std::string, std::string> slugs[] = {
        {"before display change", "before-display-change"},
        {"Before Display Change!", "before-display-change-"},
        {"a  b", "a--b"},
        {"", ""},
        {"Größe Ändern", "größe-ändern"},
        {"Перед Паузой", "перед-паузой"},
        {"e\u0301t\u00E9 2", "e\u0301t\u00E9-2"},  // a base letter keeps its combining mark
        {"../etc/passwd", "---etc-passwd"},
        {"tab\tand \U0001F600 ok", "tab-and---ok"},
        {"٣ items", "٣-items"},
    };
    for (const auto& [reason, slug] : slugs) EXPECT_EQ(LayoutHistory::slug(reason), slug) << reason;
}

TEST(LayoutHistory, ArchiveWritesCompactSortedEntriesNewestFirst) {
    TemporaryDirectory dir;
    // The "data" folder does not exist yet: listing and loading must cope with that, and archive()
    // creates it.
    LayoutHistory history(dir.path() / "data");
    EXPECT_TRUE(history.names().empty());
    EXPECT_FALSE(history.load("0").has_value());

    auto first = history.archive(numbered(1), "before display change", moment());
    ASSERT_EQ(first, "20261217-104734-123-before-display-change");
    auto second = history.archive(numbered(2), "", moment(1));
    // An empty reason still leaves the dash after the stamp.
    ASSERT_EQ(second, "20261217-104734-124-");
    EXPECT_EQ(history.names(), (std::vector<std::string>{*second, *first}));
    EXPECT_EQ(readFileText(history.directory() / (*first + ".json")),
              *encodeJSON(numbered(1), JSONStyle::compactSorted()));
    EXPECT_EQ(history.load(*first), numbered(1));

    // Same name within the same millisecond: the second replaces the first.
    EXPECT_EQ(history.archive(numbered(3), "", moment(1)), second);
    EXPECT_EQ(history.names().size(), 2u);
    EXPECT_EQ(history.load(*second), numbered(3));
}

// A stamp of 19 bytes, "-", a 230-byte slug and ".json" make the longest file name allowed.
TEST(LayoutHistory, ArchivesReasonsUpToTheFileNameLimit) {
    TemporaryDirectory dir;
    LayoutHistory history(dir.path());
    // The slug of plain lower-case letters is as long as the reason, so the name has 19 + 1 + 230
    // = 250 bytes and the ending brings it to 255.
    auto name = history.archive(numbered(1), std::string(230, 'r'), moment());
    ASSERT_TRUE(name);
    EXPECT_EQ(name->size() + 5, 255u);
    EXPECT_EQ(history.load("0"), numbered(1));
}

TEST(LayoutHistory, ArchiveFailsQuietly) {
    TemporaryDirectory dir;
    // A plain file in the folder's place keeps the folder from being created.
    writeFileText(dir.path() / "history", "a file where the folder should be");
    LayoutHistory history(dir.path());
    EXPECT_FALSE(history.archive(numbered(1), "x", moment()).has_value());

    TemporaryDirectory other;
    LayoutHistory fine(other.path());
    OrvaneState unencodable = numbered(1);
    // JSON has no form for infinity, so encoding fails, and no entry may be left behind.
    unencodable.displays[0].frame.x = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(fine.archive(unencodable, "x", moment()).has_value());
    EXPECT_TRUE(fine.names().empty());
}

TEST(LayoutHistory, KeepsTheNewestFortyAndLeavesForeignFilesAlone) {
    TemporaryDirectory dir;
    LayoutHistory history(dir.path());
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(history.archive(numbered(i), "r", moment(i)));
    EXPECT_EQ(history.names().size(), 40u);
    // names() lists the newest first, so the last name is the one from moment(0).
    const std::string oldest = history.names().back();

    ASSERT_TRUE(history.archive(numbered(40), "r", moment(40)));
    auto names = history.names();
    EXPECT_EQ(names.size(), 40u);
    EXPECT_EQ(std::find(names.begin(), names.end(), oldest), names.end());
    EXPECT_FALSE(std::filesystem::exists(history.directory() / (oldest + ".json")));

    // A hand-placed entry that sorts above the stamps is listed first, takes a place and is
    // never pruned; files without the ending are ignored.
    writeFileText(history.directory() / "zz-by-hand.json", "{}");
    writeFileText(history.directory() / "notes.txt", "keep me");
    // The ending is matched with its case, so this file is no entry.
    writeFileText(history.directory() / "upper.JSON", "keep me");
    const std::string secondOldest = history.names().back();
    // Before this call 41 entries are listed: the hand-placed one and the stamps of moments 1 to
    // 40. The new one makes 42, so the two oldest go, leaving 39 stamped entries and the
    // hand-placed one.
    ASSERT_TRUE(history.archive(numbered(41), "r", moment(41)));
    names = history.names();
    EXPECT_EQ(names.size(), 40u);
    EXPECT_EQ(names.front(), "zz-by-hand");
    EXPECT_EQ(std::find(names.begin(), names.end(), secondOldest), names.end());
    EXPECT_TRUE(std::filesystem::exists(history.directory() / "notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(history.directory() / "upper.JSON"));
    EXPECT_FALSE(history.load("zz-by-hand").has_value());  // "{}" is no state
}

TEST(LayoutHistory, LoadByPositionOrListedNameOnly) {
    TemporaryDirectory dir;
    LayoutHistory history(dir.path() / "data");
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(history.archive(numbered(i), "r", moment(i)));
    auto names = history.names();
    // A file outside the folder that a path could reach.
    writeFileText(dir.path() / "data" / "outside.json",
                  *encodeJSON(numbered(99), JSONStyle::compactSorted()));

    struct Case {
        std::string entry;
        std::optional<int> state;
    };
    // Positions count from the newest, so "0" is state 39, "39" is state 0 and "40" is one past
    // the end. A plus sign is accepted, while a minus sign, spaces and a number too large for an
    // integer are not. names[5] is state 39 - 5 = 34. Paths are refused even when they lead to a
    // real entry.
    const Case cases[] = {
        {"0", 39},
        {"+1", 38},
        {"39", 0},
        {"40", std::nullopt},
        {"-1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {names[5], 34},
        {"../outside", std::nullopt},
        {"history/" + names[0], std::nullopt},
        {dir.path().string() + "/data/history/" + names[0], std::nullopt},
        {"nope", std::nullopt},
    };
    for (const auto& c : cases) {
        auto loaded = history.load(c.entry);
        if (c.state)
            EXPECT_EQ(loaded, numbered(*c.state)) << c.entry;
        else
            EXPECT_FALSE(loaded.has_value()) << c.entry;
    }
}

TEST(LayoutHistory, LoadRejectsEntriesThatFailTheCheckpointValidation) {
    TemporaryDirectory dir;
    LayoutHistory history(dir.path());
    OrvaneState broken = numbered(1);
    // No workspace has this id, but the state can still be encoded. archive() therefore stores it
    // and names() lists it; only load() validates, by name and by position alike.
    broken.activeWorkspaceID = "missing";
    auto name = history.archive(broken, "broken", moment());
    ASSERT_TRUE(name);
    EXPECT_EQ(history.names().size(), 1u);
    EXPECT_FALSE(history.load(*name).has_value());
    EXPECT_FALSE(history.load("0").has_value());

    // The text ends where a value should follow, so it is not complete JSON.
    writeFileText(history.directory() / "truncated.json", "{\"activeWorkspaceID\":");
    EXPECT_FALSE(history.load("truncated").has_value());
}

}  // namespace
}  // namespace orvane
