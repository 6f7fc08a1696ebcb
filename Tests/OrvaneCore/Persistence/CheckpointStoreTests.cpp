/*
 * Tests the rule that a checkpoint store writes only over content it knows. Reading or saving
 * makes the store remember the file's bytes, or its absence; a later save compares that with the
 * disk and refuses with `changed` when they differ, until the bytes are back or the file is read
 * again. Other tests cover what else stops a save: invalid or unencodable states, paths that are
 * no regular file, and failed writes. In these cases whatever already stands at the path must stay
 * as it was.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "Codec/JSONCodec.h"
#include "Persistence/CheckpointStore.h"
#include "Persistence/FileSystem.h"
#include "TestSupport/SampleStates.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using testing::readFileText;
using testing::TemporaryDirectory;
using testing::writeFileText;

const CheckpointError changed = CheckpointError::changed();
const CheckpointError invalid = CheckpointError::invalid();
const CheckpointError notRegular =
    CheckpointError::unreadable(CheckpointError::notRegularFileDetail);

/// The store error of a failed save, or nothing when it succeeded or failed otherwise.
std::optional<CheckpointError> saveError(CheckpointStore& store, const OrvaneState& state) {
    auto result = store.save(state);
    // Nothing is returned for a success as well as for a file or encoding error, so tests that
    // need success check save itself.
    if (result.ok() || !result.error().checkpointError()) return std::nullopt;
    return *result.error().checkpointError();
}

// A valid state that differs from singleWindowState, so the file shows which of the two was
// written last.
OrvaneState otherState() {
    OrvaneState state = testing::singleWindowState();
    state.workspaces.push_back(Workspace{"W2", "Dev", {}});
    return state;
}

class CheckpointStoreTest : public ::testing::Test {
  protected:
    // Members are initialised in this order, and the later paths build on the earlier ones.
    // Neither "nested" nor "data" exists yet, so a save needs both to be created.
    TemporaryDirectory dir;
    std::filesystem::path dataDir = dir.path() / "nested" / "data";
    std::filesystem::path file = dataDir / "checkpoint.json";
};

TEST(CheckpointError, Messages) {
    EXPECT_EQ(CheckpointError::unreadable("disk gone").message(),
              "Cannot read the checkpoint: disk gone");
    EXPECT_EQ(
        notRegular.message(),
        "Cannot read the checkpoint: Expected a regular file, not a folder, link or special file.");
    EXPECT_EQ(invalid.message(),
              "The checkpoint is damaged or incompatible with this version of Tindra.");
    EXPECT_EQ(changed.message(), "The checkpoint must be reloaded before saving.");
}

TEST_F(CheckpointStoreTest, FirstStartCreatesTheFolderAndRoundTrips) {
    CheckpointStore store(dataDir);
    EXPECT_EQ(store.fileURL(), file);
    auto first = store.read();
    // A missing file is a successful read without a value, not an error; this tells a first start
    // from a damaged checkpoint.
    ASSERT_TRUE(first.ok());
    EXPECT_FALSE(first->has_value());

    OrvaneState state = testing::largeState(3, 20);
    ASSERT_TRUE(store.save(state).ok());
    // The exact bytes matter, not just the decoded state, because the next save is checked against
    // them.
    EXPECT_EQ(readFileText(file), *encodeJSON(state, JSONStyle::prettySorted()));
    // Each save compares with the bytes of the one before.
    ASSERT_TRUE(store.save(otherState()).ok());

    CheckpointStore again(dataDir);
    auto read = again.read();
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->value(), otherState());
    EXPECT_EQ(again.load(), otherState());
}

TEST_F(CheckpointStoreTest, AStoreNeverReadSavesOnlyWhereNoCheckpointExists) {
    CheckpointStore writer(dataDir);
    ASSERT_TRUE(writer.save(testing::singleWindowState()).ok());
    CheckpointStore fresh(dataDir);
    // The file is valid, but this store never read it, so it still expects none and must not
    // replace it.
    EXPECT_EQ(saveError(fresh, otherState()), changed);
    EXPECT_EQ(readFileText(file),
              *encodeJSON(testing::singleWindowState(), JSONStyle::prettySorted()));
}

TEST_F(CheckpointStoreTest, HandEditRefusesSavesUntilTheBytesAreBack) {
    CheckpointStore store(dataDir);
    ASSERT_TRUE(store.save(testing::singleWindowState()).ok());
    std::string good = readFileText(file);

    writeFileText(file, good + "\n");  // whitespace alone counts
    EXPECT_EQ(saveError(store, otherState()), changed);
    EXPECT_EQ(readFileText(file), good + "\n");

    // Putting the same bytes back is enough, although the file has been rewritten: content is
    // compared, not the modification time.
    writeFileText(file, good);
    EXPECT_TRUE(store.save(otherState()).ok());
}

TEST_F(CheckpointStoreTest, DeletedFileRefusesSavesUntilReadAgain) {
    CheckpointStore store(dataDir);
    ASSERT_TRUE(store.save(testing::singleWindowState()).ok());
    std::filesystem::remove(file);
    // Absence counts as a change too: the store remembers bytes and finds no file.
    EXPECT_EQ(saveError(store, otherState()), changed);
    EXPECT_FALSE(std::filesystem::exists(file));

    // This read finds nothing and replaces the remembered bytes with that, so the next save may
    // create the file.
    auto read = store.read();
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read->has_value());
    EXPECT_TRUE(store.save(otherState()).ok());
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(CheckpointStoreTest, CorruptFileBlocksAndIsNeverOverwritten) {
    std::filesystem::create_directories(dataDir);
    OrvaneState farAway = testing::singleWindowState();
    farAway.displays.at(0).frame.x =
        1.7e308;  // finite, but every frame laid out on it would not be
    // In turn: an empty file, an object cut short, text that is no JSON, an array in place of an
    // object, and well-formed JSON whose state is not valid.
    for (std::string bad :
         {std::string(""), std::string("{\"activeWorkspaceID\": \"W\""), std::string("not json"),
          std::string("[1, 2]"), *encodeJSON(farAway, JSONStyle::prettySorted())}) {
        writeFileText(file, bad);
        CheckpointStore store(dataDir);
        auto read = store.read();
        ASSERT_FALSE(read.ok()) << bad;
        EXPECT_EQ(read.error(), invalid);
        EXPECT_FALSE(store.load().has_value());
        // The failed read did not make the store accept these bytes as known, so the save is
        // refused as changed although the state itself is valid.
        EXPECT_EQ(saveError(store, testing::singleWindowState()), changed);
        EXPECT_EQ(readFileText(file), bad);
    }
    // A read that succeeds unblocks.
    std::filesystem::remove(file);
    CheckpointStore store(dataDir);
    // Nothing comes back here because the file is absent, not because the read failed, and that is
    // what allows the save.
    ASSERT_FALSE(store.load().has_value());
    EXPECT_TRUE(store.save(testing::singleWindowState()).ok());
}

TEST_F(CheckpointStoreTest, ValidationOnReadAndSave) {
    struct Case {
        const char* name;
        // Turns the valid sample state into the one under test; the same verdict is then expected
        // from isValid, save and read.
        std::function<void(OrvaneState&)> change;
        bool valid;
    };
    const Case cases[] = {
        {"unchanged", [](OrvaneState&) {}, true},
        {"no displays", [](OrvaneState& s) { s.displays.clear(); }, true},
        {"active names no workspace", [](OrvaneState& s) { s.activeWorkspaceID = "nowhere"; },
         false},
        {"repeated workspace id", [](OrvaneState& s) { s.workspaces.push_back(s.workspaces[0]); },
         false},
        {"no workspaces", [](OrvaneState& s) { s.workspaces.clear(); }, false},
        {"repeated display uuid", [](OrvaneState& s) { s.displays.push_back(s.displays[0]); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrvaneState state = testing::singleWindowState();
        c.change(state);
        EXPECT_EQ(CheckpointStore::isValid(state), c.valid);

        TemporaryDirectory caseDir;
        CheckpointStore store(caseDir.path());
        auto saved = store.save(state);
        EXPECT_EQ(saved.ok(), c.valid);
        if (!c.valid) {
            EXPECT_EQ(saveError(store, state), invalid);
            EXPECT_FALSE(std::filesystem::exists(store.fileURL()));
            // Written past the store, since save refused the state, so that read has to reject it
            // by itself.
            writeFileText(store.fileURL(), *encodeJSON(state, JSONStyle::prettySorted()));
        }
        CheckpointStore reader(caseDir.path());
        auto read = reader.read();
        EXPECT_EQ(read.ok(), c.valid);
        if (c.valid)
            EXPECT_EQ(read->value(), state);
        else
            EXPECT_EQ(read.error(), invalid);
    }
}

TEST_F(CheckpointStoreTest, LinksFoldersAndUnreadablePathsGiveUnreadable) {
    // A symbolic link to a perfectly good checkpoint.
    TemporaryDirectory elsewhere;
    CheckpointStore real(elsewhere.path());
    ASSERT_TRUE(real.save(testing::singleWindowState()).ok());
    std::filesystem::create_directories(dataDir);
    std::filesystem::create_symlink(real.fileURL(), file);
    {
        CheckpointStore store(dataDir);
        auto read = store.read();
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), notRegular);
        ASSERT_TRUE(std::filesystem::remove(file));
        // Reading while the path is empty makes absence the expected state. Putting the link back
        // then tests the check made by save, which reports the link itself rather than `changed`.
        ASSERT_TRUE(store.read().ok());
        std::filesystem::create_symlink(real.fileURL(), file);
        EXPECT_EQ(saveError(store, otherState()), notRegular);
        // A replacement by rename would have put a regular file where the link was.
        EXPECT_TRUE(std::filesystem::is_symlink(file));
    }
    // A folder in its place.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    {
        CheckpointStore store(dataDir);
        EXPECT_EQ(store.read().error(), notRegular);
    }
    // A path that cannot be looked at: the data directory is a file.
    writeFileText(dir.path() / "plain", "x");
    // Looking up checkpoint.json below a plain file fails with ENOTDIR. That must not pass for a
    // missing file, which would look like a first start.
    CheckpointStore store(dir.path() / "plain");
    auto read = store.read();
    ASSERT_FALSE(read.ok());
    const std::string message = read.error().message();
    EXPECT_EQ(message,
              "Cannot read the checkpoint: " + (dir.path() / "plain" / "checkpoint.json").string() +
                  ": " + std::generic_category().message(ENOTDIR));
}

TEST_F(CheckpointStoreTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    CheckpointStore store(dataDir);
    ASSERT_TRUE(store.save(testing::singleWindowState()).ok());
    const std::string old = readFileText(file);

    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignored so that the write returns EFBIG instead of the signal ending the test process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // One byte above the old size: content as long as the old file would still fit, while the
    // large state must run over.
    small.rlim_cur = old.size() + 1;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto result = store.save(testing::largeState(4, 40));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_FALSE(result.ok());
    // The cause holds one of several error types; a failed write must carry the FileError with its
    // errno value, not a CheckpointError.
    ASSERT_TRUE(std::holds_alternative<FileError>(result.error().cause));
    EXPECT_EQ(std::get<FileError>(result.error().cause).code, EFBIG);
    EXPECT_EQ(readFileText(file), old);
    EXPECT_EQ(*FileSystem::itemNames(dataDir), std::vector<std::string>{"checkpoint.json"});
    // Nothing on disk changed, so the store still saves.
    EXPECT_TRUE(store.save(otherState()).ok());
}

TEST_F(CheckpointStoreTest, UncreatableFolderIsAFileError) {
    // The data directory is a dangling link: no checkpoint is found, and the folder cannot
    // be made where the link stands.
    auto link = dir.path() / "data";
    std::filesystem::create_symlink(dir.path() / "gone" / "away", link);
    CheckpointStore store(link);
    auto result = store.save(testing::singleWindowState());
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(std::holds_alternative<FileError>(result.error().cause))
        << result.error().message();
    // Nothing may be created through the link either.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone"));
}

TEST_F(CheckpointStoreTest, AStateTooDeepToReadBackIsNeverWritten) {
    // Window 42's leaf under `depth` splits: 123 is the most the checkpoint reads back.
    const auto nested = [](int depth) {
        OrvaneState state = testing::singleWindowState();
        PaneNode tree = PaneNode::leaf("P", {42}, 0);
        // Each round makes the tree so far the first child of a new root, so depth 2 gives S1 over
        // S0 over P. The added Q leaves sit no deeper than P.
        for (int i = 0; i < depth; ++i) {
            tree = PaneNode::split("S" + std::to_string(i), SplitAxis::vertical, 0.5, tree,
                                   PaneNode::leaf("Q" + std::to_string(i), {}, 0));
        }
        state.workspaces[0].layoutsByTopology.at("U").at("U").rootPane = tree;
        return state;
    };
    CheckpointStore store(dataDir);
    ASSERT_TRUE(store.save(nested(123)).ok());
    const std::string written = readFileText(file);
    // The depth is checked before writing; otherwise one split more would replace a good
    // checkpoint with one that cannot be read back.
    EXPECT_EQ(saveError(store, nested(124)), invalid);
    EXPECT_EQ(readFileText(file), written);

    // A new store has to read the 123 levels back, which ties the limit of save to that of read.
    CheckpointStore reader(dataDir);
    auto read = reader.read();
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->value(), nested(123));
}

TEST_F(CheckpointStoreTest, StateThatCannotBeEncodedIsAnEncodeError) {
    CheckpointStore store(dataDir);
    OrvaneState state = testing::singleWindowState();
    // JSON has no NaN, so encoding fails; the cause is the encoder's own error, not `invalid`, and
    // no file appears.
    state.displays[0].frame.width = std::numeric_limits<double>::quiet_NaN();
    auto result = store.save(state);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(std::holds_alternative<EncodeError>(result.error().cause));
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace orvane
