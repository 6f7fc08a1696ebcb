/*
 * Exercises AtomicFile::write as an all-or-nothing replacement: after an error or a killed writer
 * the target must still hold one complete content. Folder listings are compared along with the
 * content, since a leftover temporary file counts as a failure too. A failing write cleans up
 * after itself; a killed one cannot, so that clearing falls to the stores when they open. The last
 * tests check this clearing and the modes the stores give their files and folders.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "Codec/JSONCodec.h"
#include "Persistence/AtomicFile.h"
#include "Persistence/CheckpointStore.h"
#include "Persistence/FileSystem.h"
#include "Persistence/LayoutHistory.h"
#include "Persistence/SavedWorkspaceStore.h"
#include "TestSupport/SampleStates.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using testing::TemporaryDirectory;

// Sorted because a directory listing has no fixed order. Names starting with a dot must be
// included, or leftover temporaries would go unseen.
std::vector<std::string> itemsIn(const std::filesystem::path& folder) {
    auto names = FileSystem::itemNames(folder);
    EXPECT_TRUE(names.ok());
    auto list = names.ok() ? *names : std::vector<std::string>{};
    std::sort(list.begin(), list.end());
    return list;
}

TEST(AtomicFile, ReplacesTheContentAndLeavesNoTemporaryFile) {
    TemporaryDirectory dir;
    auto target = dir.path() / "data.json";
    ASSERT_TRUE(AtomicFile::write(target, "first").ok());
    ASSERT_TRUE(AtomicFile::write(target, "second, longer").ok());
    EXPECT_EQ(testing::readFileText(target), "second, longer");
    EXPECT_EQ(itemsIn(dir.path()), std::vector<std::string>{"data.json"});
}

TEST(AtomicFile, FailureKeepsTheOldFileAndRemovesTheTemporaryOne) {
    TemporaryDirectory dir;
    auto target = dir.path() / "data.json";
    ASSERT_TRUE(AtomicFile::write(target, "old").ok());

    // The process may not write files larger than 16 bytes: the new content cannot be
    // written in full. (Works for root too, unlike folder permissions.)
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; when it is ignored, the oversized write returns EFBIG
    // instead.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit goes down, so the test may raise it again without privileges.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto result = AtomicFile::write(target, std::string(4096, 'x'));
    // Both settings go back before the checks, since a failing ASSERT returns at once. The limit
    // goes first, so that no larger write meets the default signal action.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, EFBIG);
    EXPECT_EQ(testing::readFileText(target), "old");
    EXPECT_EQ(itemsIn(dir.path()), std::vector<std::string>{"data.json"});
}

// Places no process can write, root included: the temporary file cannot be made, or the new
// file cannot take the target's name. Nothing is left behind and nothing there changes.
TEST(AtomicFile, FailsWhereTheFileCannotBeMadeOrNamed) {
    struct Case {
        const char* name;
        std::filesystem::path target;  // relative to the folder
        int error;
    };
    const std::vector<Case> cases{
        {"a parent that is a plain file", "plain/data.json", ENOTDIR},
        {"a target that is a folder", "folder", EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory dir;
        ASSERT_TRUE(AtomicFile::write(dir.path() / "plain", "old").ok());
        // The inner folder shows whether the failed replacement left the content of the target
        // folder alone.
        std::filesystem::create_directories(dir.path() / "folder" / "inside");
        auto result = AtomicFile::write(dir.path() / c.target, "new");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, c.error);
        EXPECT_EQ(testing::readFileText(dir.path() / "plain"), "old");
        EXPECT_EQ(itemsIn(dir.path()), (std::vector<std::string>{"folder", "plain"}));
        EXPECT_EQ(itemsIn(dir.path() / "folder"), std::vector<std::string>{"inside"});
    }
}

// A writer killed at random moments in the middle of saving leaves a checkpoint that always
// reads back as one of the states it was writing.
TEST(AtomicFile, CheckpointSurvivesAWriterKilledMidWrite) {
    TemporaryDirectory dir;
    // Two different states, encoded before any fork, so a file cut short or mixed from both would
    // equal neither.
    OrvaneState small = testing::singleWindowState();
    OrvaneState large = testing::largeState(12, 1000);
    const std::string smallBytes = *encodeJSON(small, JSONStyle::prettySorted());
    const std::string largeBytes = *encodeJSON(large, JSONStyle::prettySorted());
    {
        // A complete checkpoint exists before the first child starts, so even a kill before its
        // first write leaves something to read.
        CheckpointStore store(dir.path());
        ASSERT_TRUE(store.save(small).ok());
    }
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMicros(500, 15000);
    int states = 0;
    int interrupted = 0;
    for (int iteration = 0; iteration < 30; ++iteration) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The kernel kills the child if the test process dies first, so the endless loop below
            // does not run on alone.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            alarm(20);  // never outlive a broken test
            // The bytes are ready, so nearly all the time goes into writing them.
            const auto target = dir.path() / "checkpoint.json";
            for (int round = 0;; ++round) {
                // _exit skips the exit handlers and buffered output the child inherited from the
                // test process; the parent then sees code 3 in place of a signal.
                if (!AtomicFile::write(target, round % 2 == 0 ? largeBytes : smallBytes).ok())
                    _exit(3);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting makes sure the writer is gone, along with its open files and locks, before the
        // folder is examined.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status))
            << "the writer stopped by itself with " << WEXITSTATUS(status);

        // Counted before the store is opened, because opening removes these files.
        for (const auto& name : itemsIn(dir.path()))
            interrupted += AtomicFile::isTemporaryName(name) ? 1 : 0;
        // Opening the store clears what the killed writer left.
        CheckpointStore reader(dir.path());
        EXPECT_EQ(itemsIn(dir.path()), std::vector<std::string>{"checkpoint.json"});
        auto read = reader.read();
        ASSERT_TRUE(read.ok()) << "iteration " << iteration << ": " << read.error().message();
        ASSERT_TRUE(read->has_value());
        ASSERT_TRUE(**read == small || **read == large);
        ++states;
    }
    EXPECT_EQ(states, 30);
    // Kills that landed mid-write left their temporary files behind; the checkpoint was
    // never affected by them.
    EXPECT_GT(interrupted, 0) << "no kill landed inside a write";
}

TEST(AtomicFile, WritesEveryNameTheFileSystemAccepts) {
    TemporaryDirectory dir;
    // 255 bytes is the usual limit for one name, and this one comes to 83 * 3 + 5 = 254 with its
    // ending. A temporary name formed by adding to such a target name would be too long, so its
    // length must not follow the target's.
    std::string cjk;
    for (int i = 0; i < 83; ++i) cjk += "\u6F22";  // 249 bytes
    for (const std::string& name : {std::string(255, 'a'), cjk + ".json"}) {
        SCOPED_TRACE(name.size());
        ASSERT_TRUE(AtomicFile::write(dir.path() / name, "content").ok());
        EXPECT_EQ(testing::readFileText(dir.path() / name), "content");
    }
    EXPECT_EQ(itemsIn(dir.path()).size(), 2u);
}

TEST(AtomicFile, StoresMakeTheirFoldersAndFilesOwnerOnly) {
    TemporaryDirectory dir;
    const auto dataDir = dir.path() / "new" / "data";
    const mode_t savedMask = ::umask(0);  // the modes must not depend on the caller's mask
    CheckpointStore checkpoint(dataDir);
    // Results are only noted here and asserted once the mask is back, as a failing ASSERT would
    // leave later tests with mask 0.
    const bool saved = checkpoint.save(testing::singleWindowState()).ok();
    LayoutHistory history(dataDir);
    const auto entry =
        history.archive(testing::singleWindowState(), "test", std::chrono::system_clock::now());
    SavedWorkspaceStore layouts(dataDir);
    const bool layoutSaved = layouts
                                 .save(SavedWorkspaceSnapshot::capturing(
                                     testing::singleWindowState(), "Desk", Date{}, false))
                                 .ok();
    ::umask(savedMask);
    ASSERT_TRUE(saved && entry && layoutSaved);

    // 07777 keeps the permission bits with setuid, setgid and sticky and drops the file type. The
    // zeroed struct makes a failed stat report mode 0.
    auto mode = [](const std::filesystem::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    };
    // The folder "new" is included because parents made on the way to the data directory must be
    // owner-only as well.
    for (const auto& folder :
         {dir.path() / "new", dataDir, dataDir / "history", dataDir / "workspaces"})
        EXPECT_EQ(mode(folder), 0700u) << folder;
    for (const auto& file : {dataDir / "checkpoint.json", dataDir / "history" / (*entry + ".json"),
                             dataDir / "workspaces" / "Desk.json"})
        EXPECT_EQ(mode(file), 0600u) << file;
}

// What each store removes when it opens: only stale temporaries of ours, never a file that
// a write still holds, nor anything else.
TEST(AtomicFile, StoresRemoveOnlyStaleTemporariesWhenTheyOpen) {
    const std::string uuid = "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9";
    const std::vector<std::string> stale{".orvane-" + uuid + ".tmp",
                                         ".checkpoint.json." + uuid + ".tmp"};
    // Near misses: a UUID one digit short, an extra ending, no leading dot, no UUID, and an
    // ordinary file.
    const std::vector<std::string> kept{".orvane-" + uuid.substr(1) + ".tmp",
                                        ".orvane-" + uuid + ".tmp.json", "orvane-" + uuid + ".tmp",
                                        ".notes.tmp", "keep.json"};
    // This name and the next two fit the pattern fully, with another first digit to keep them
    // apart, so only the lock or the file type can spare them.
    const std::string held = ".orvane-" + std::string(uuid).replace(0, 1, "A") + ".tmp";
    const std::string folderLike = ".orvane-" + std::string(uuid).replace(0, 1, "B") + ".tmp";
    const std::string linkLike = ".orvane-" + std::string(uuid).replace(0, 1, "C") + ".tmp";

    struct Case {
        std::string folder;
        std::function<void(const std::filesystem::path&)> open;
    };
    const std::vector<Case> cases{
        {"", [](const auto& dataDir) { CheckpointStore store(dataDir); }},
        {"history", [](const auto& dataDir) { LayoutHistory history(dataDir); }},
        {"workspaces", [](const auto& dataDir) { SavedWorkspaceStore store(dataDir); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.folder);
        TemporaryDirectory dir;
        // The checkpoint store clears the data directory itself, the others their own subfolder;
        // all are constructed with the data directory.
        const auto folder = test.folder.empty() ? dir.path() : dir.path() / test.folder;
        std::filesystem::create_directories(folder);
        for (const auto& name : stale) testing::writeFileText(folder / name, "partial");
        for (const auto& name : kept) testing::writeFileText(folder / name, "other");
        testing::writeFileText(folder / held, "being written");
        std::filesystem::create_directory(folder / folderLike);
        std::filesystem::create_symlink(folder / "keep.json", folder / linkLike);
        // A flock lock belongs to the open file description, so a separate open of the same file
        // conflicts with it even inside one process. The descriptor must stay open until the store
        // has been constructed.
        int writing = ::open((folder / held).c_str(), O_RDONLY);
        ASSERT_GE(writing, 0);
        ASSERT_EQ(::flock(writing, LOCK_EX), 0);

        test.open(dir.path());
        ::close(writing);

        std::vector<std::string> expected = kept;
        expected.insert(expected.end(), {held, folderLike, linkLike});
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(itemsIn(folder), expected);
    }
}

}  // namespace
}  // namespace orvane
