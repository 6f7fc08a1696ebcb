/*
 * Checks how a store turns workspace snapshots into JSON files and back. The tests build snapshots
 * from one sample state, save them under a temporary directory and judge the result both through
 * load and listNames and by reading the files, some of which they also edit by hand. A name is
 * reduced to a file stem before it touches the disk, so saving and loading meet at the same file,
 * while the name inside the snapshot stays as it was given. A refused snapshot must leave older
 * data alone.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Persistence/SavedWorkspaceStore.h"
#include "TestSupport/SampleStates.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using testing::readFileText;
using testing::TemporaryDirectory;
using testing::writeFileText;

// The date is fixed so that two calls with the same name compare equal, which the round-trip test
// relies on. Its fraction .25 is exact in binary, so rounding plays no part in the comparison.
SavedWorkspaceSnapshot snapshotNamed(std::string name) {
    return SavedWorkspaceSnapshot::capturing(testing::singleWindowState(), std::move(name),
                                             Date{1000.25}, false);
}

class SavedWorkspaceStoreTest : public ::testing::Test {
  protected:
    TemporaryDirectory dir;
    // Declared after dir because it is built from dir.path(). The test framework makes a new
    // fixture for each test, so no test sees another's files.
    SavedWorkspaceStore store{dir.path()};

    // Takes a stem that is already sanitized. An empty stem gives a file named just ".json".
    std::filesystem::path file(const std::string& stem) {
        return store.dirURL() / (stem + ".json");
    }
};

TEST(SavedWorkspaceStoreNames, FileNameStems) {
    // Each scalar that is not kept becomes one underscore, so ".." gives two. Only the outer
    // spaces are dropped: the newline at the end of "tab\there\n" turns into an underscore instead
    // of being trimmed. An invalid UTF-8 byte is replaced as well.
    struct Case {
        std::string name;
        std::string stem;
    } cases[] = {
        {"Work/Play: 2", "Work_Play_ 2"},
        {"  Desk  ", "Desk"},
        {"Plan 1.2", "Plan 1_2"},
        {"Café", "Café"},
        {"Cafe\u0301", "Cafe\u0301"},  // a combining mark is kept
        {"作業スペース", "作業スペース"},
        {"a-b_c", "a-b_c"},
        {"   ", ""},
        {"..", "__"},
        {"tab\there\n", "tab_here_"},
        {"\U0001F1E9\U0001F1EA", "__"},  // a flag is two scalars
        {"Zwei²", "Zwei²"},              // other numbers count
        {std::string("bad\xFF", 4), "bad_"},
    };
    for (const auto& c : cases) EXPECT_EQ(SavedWorkspaceStore::sanitized(c.name), c.stem) << c.name;
}

// The longest names the file system takes: 83 CJK characters make a 254-byte file name.
TEST_F(SavedWorkspaceStoreTest, NamesUpToTheFileSystemLimitAreSaved) {
    std::string name;
    // Each character takes 3 bytes, so the name has 249 and ".json" brings it to 254. One more
    // character would make 257, beyond the usual limit of 255.
    for (int i = 0; i < 83; ++i) name += "\u5DE5";
    ASSERT_TRUE(store.save(snapshotNamed(name)));
    auto loaded = store.load(name);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->name, name);
    EXPECT_EQ(store.listNames(), std::vector<std::string>{name});
}

TEST_F(SavedWorkspaceStoreTest, SavesUnderTheStemAndLoadsByEitherName) {
    ASSERT_TRUE(store.save(snapshotNamed("Work/Play: 2")));
    EXPECT_TRUE(std::filesystem::exists(file("Work_Play_ 2")));
    EXPECT_EQ(store.listNames(), (std::vector<std::string>{"Work_Play_ 2"}));
    // Both spellings reach the file because sanitizing a stem again leaves it unchanged.
    for (const char* name : {"Work/Play: 2", "Work_Play_ 2"}) {
        auto loaded = store.load(name);
        ASSERT_TRUE(loaded) << name;
        EXPECT_EQ(*loaded, snapshotNamed("Work/Play: 2"));
    }
    // Pretty, sorted, without the keys of absent fields.
    std::string text = readFileText(file("Work_Play_ 2"));
    EXPECT_LT(text.find("\"activeWorkspaceID\""), text.find("\"launchMissingApps\""));
    EXPECT_NE(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find("frozenHomeWorkspaceIDs"), std::string::npos);
}

TEST_F(SavedWorkspaceStoreTest, DistinctNamesSharingAStemShareTheFile) {
    ASSERT_TRUE(store.save(snapshotNamed("a_b")));
    // Overwrites the file of "a_b", since the slash becomes an underscore. The lookup by the old
    // name then returns the newer snapshot.
    ASSERT_TRUE(store.save(snapshotNamed("a/b")));
    EXPECT_EQ(store.listNames(), (std::vector<std::string>{"a_b"}));
    EXPECT_EQ(store.load("a_b")->name, "a/b");

    ASSERT_TRUE(store.save(snapshotNamed("   ")));
    EXPECT_TRUE(std::filesystem::exists(file("")));
    // Two spaces find what three spaces saved, because both names have the empty stem.
    EXPECT_EQ(store.load("  ")->name, "   ");
}

TEST_F(SavedWorkspaceStoreTest, InvalidWorkspaceListsAreNeitherSavedNorLoaded) {
    auto duplicate = snapshotNamed("Dup");
    duplicate.workspaces.push_back(duplicate.workspaces[0]);
    auto missingActive = snapshotNamed("Missing");
    missingActive.activeWorkspaceID = "gone";
    auto none = snapshotNamed("None");
    none.workspaces.clear();
    for (const auto& snapshot : {duplicate, missingActive, none}) {
        auto saved = store.save(snapshot);
        ASSERT_FALSE(saved) << snapshot.name;
        EXPECT_TRUE(std::holds_alternative<SavedWorkspaceSaveError::InvalidWorkspaces>(
            saved.error().cause));
    }
    // The lists are checked before the folder is made, so three refused saves leave no trace on
    // disk.
    EXPECT_FALSE(std::filesystem::exists(store.dirURL()));

    // The same lists written by hand are not loaded, but listed.
    ASSERT_TRUE(store.save(snapshotNamed("Missing")));
    // Shows that the file is readable before the edit, so the later refusal can only come from the
    // changed ID.
    ASSERT_TRUE(store.load("Missing"));
    const std::string active = "\"activeWorkspaceID\": \"W\"";
    std::string text = readFileText(file("Missing"));
    // If the saved text no longer held this exact spelling, find would return npos and replace
    // would throw, so the test cannot pass without making the edit.
    text.replace(text.find(active), active.size(), "\"activeWorkspaceID\": \"X\"");
    writeFileText(file("Missing"), text);
    EXPECT_FALSE(store.load("Missing"));
    EXPECT_EQ(store.listNames(), (std::vector<std::string>{"Missing"}));
}

TEST_F(SavedWorkspaceStoreTest, ReadingToleratesUnknownKeysAndRefusesDamage) {
    // The folder does not exist yet: listing gives nothing and loading fails in the normal way.
    EXPECT_TRUE(store.listNames().empty());
    EXPECT_FALSE(store.load("Desk"));
    ASSERT_TRUE(store.save(snapshotNamed("Desk")));
    std::string text = readFileText(file("Desk"));

    // Drops the opening brace of the saved text and puts a new one with an extra member in front.
    // The loaded name stays "Desk" because it comes from the content, not from the file name.
    writeFileText(file("Extra"), "{\"comment\": [1, {\"x\": null}]," + text.substr(1));
    auto extra = store.load("Extra");
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->name, "Desk");

    std::string noFrame = text;
    // The search text is 7 characters long with its quotes. The result is still valid JSON, but a
    // required member is now missing under its own name.
    noFrame.replace(noFrame.find("\"frame\""), 7, "\"frameX\"");
    writeFileText(file("NoFrame"), noFrame);
    writeFileText(file("Truncated"), text.substr(0, text.size() / 2));
    writeFileText(file("NotJSON"), "hello");
    for (const char* name : {"NoFrame", "Truncated", "NotJSON"})
        EXPECT_FALSE(store.load(name)) << name;
    // Listing goes by file names alone, so files that cannot be loaded appear too.
    EXPECT_EQ(store.listNames(),
              (std::vector<std::string>{"Desk", "Extra", "NoFrame", "NotJSON", "Truncated"}));
}

TEST_F(SavedWorkspaceStoreTest, ListingKeepsOnlyTheExactExtensionInTextOrder) {
    // Also creates the store's folder, which the writes below need. The directory itself is
    // listed, as entries are not limited to regular files.
    std::filesystem::create_directories(store.dirURL() / "folder.json");
    for (const char* name :
         {"Notes.JSON", "notes.txt", "beta.json", "Alpha.json", "alpha.json", "Zed.json"})
        writeFileText(store.dirURL() / name, "{}");
    // Capitals sort before small letters. Having both "Alpha" and "alpha" requires a
    // case-sensitive file system.
    EXPECT_EQ(store.listNames(),
              (std::vector<std::string>{"Alpha", "Zed", "alpha", "beta", "folder"}));
}

TEST_F(SavedWorkspaceStoreTest, AFailedWriteKeepsTheOlderFile) {
    ASSERT_TRUE(store.save(snapshotNamed("Desk")));
    std::string before = readFileText(file("Desk"));
    auto unencodable = snapshotNamed("Desk");
    // JSON has no NaN, so encoding fails and the file on disk must keep its old bytes.
    unencodable.slots[0].frame.width = std::numeric_limits<double>::quiet_NaN();
    auto saved = store.save(unencodable);
    ASSERT_FALSE(saved);
    EXPECT_TRUE(std::holds_alternative<EncodeError>(saved.error().cause));
    EXPECT_EQ(readFileText(file("Desk")), before);

    // A folder in the way of the data directory's "workspaces" folder.
    TemporaryDirectory other;
    // A regular file takes the name the store needs for its folder. A second directory is used
    // because the first already contains that folder.
    writeFileText(other.path() / "workspaces", "not a folder");
    auto blocked = SavedWorkspaceStore(other.path()).save(snapshotNamed("Desk"));
    ASSERT_FALSE(blocked);
    EXPECT_TRUE(std::holds_alternative<FileError>(blocked.error().cause));
    EXPECT_NE(blocked.error().description().find("The layout cannot be written: "),
              std::string::npos);
}

}  // namespace
}  // namespace orvane
