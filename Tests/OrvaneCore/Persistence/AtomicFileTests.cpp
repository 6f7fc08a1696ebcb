#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "Codec/JSONCodec.h"
#include "Persistence/AtomicFile.h"
#include "Persistence/CheckpointStore.h"
#include "Persistence/FileSystem.h"
#include "TestSupport/SampleStates.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using testing::TemporaryDirectory;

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
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto result = AtomicFile::write(target, std::string(4096, 'x'));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, EFBIG);
    EXPECT_EQ(testing::readFileText(target), "old");
    EXPECT_EQ(itemsIn(dir.path()), std::vector<std::string>{"data.json"});
}

TEST(AtomicFile, FailsInAFolderThatCannotBeWritten) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TemporaryDirectory dir;
    auto target = dir.path() / "data.json";
    ASSERT_TRUE(AtomicFile::write(target, "old").ok());
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    auto result = AtomicFile::write(target, "new");
    chmod(dir.path().c_str(), 0755);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, EACCES);
    EXPECT_EQ(testing::readFileText(target), "old");
    EXPECT_EQ(itemsIn(dir.path()), std::vector<std::string>{"data.json"});
}

// A writer killed at random moments in the middle of saving leaves a checkpoint that always
// reads back as one of the states it was writing.
TEST(AtomicFile, CheckpointSurvivesAWriterKilledMidWrite) {
    TemporaryDirectory dir;
    OrvaneState small = testing::singleWindowState();
    OrvaneState large = testing::largeState(12, 1000);
    const std::string smallBytes = *encodeJSON(small, JSONStyle::prettySorted());
    const std::string largeBytes = *encodeJSON(large, JSONStyle::prettySorted());
    {
        CheckpointStore store(dir.path());
        ASSERT_TRUE(store.save(small).ok());
    }
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMicros(500, 15000);
    int states = 0;
    for (int iteration = 0; iteration < 30; ++iteration) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            alarm(20);  // never outlive a broken test
            // The bytes are ready, so nearly all the time goes into writing them.
            const auto target = dir.path() / "checkpoint.json";
            for (int round = 0;; ++round) {
                if (!AtomicFile::write(target, round % 2 == 0 ? largeBytes : smallBytes).ok())
                    _exit(3);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status))
            << "the writer stopped by itself with " << WEXITSTATUS(status);

        CheckpointStore reader(dir.path());
        auto read = reader.read();
        ASSERT_TRUE(read.ok()) << "iteration " << iteration << ": " << read.error().message();
        ASSERT_TRUE(read->has_value());
        ASSERT_TRUE(**read == small || **read == large);
        ++states;
    }
    EXPECT_EQ(states, 30);
    // Kills that landed mid-write left their temporary files behind; the checkpoint was
    // never affected by them.
    int interrupted = 0;
    for (const auto& name : itemsIn(dir.path()))
        interrupted += AtomicFile::isTemporaryName(name) ? 1 : 0;
    EXPECT_GT(interrupted, 0) << "no kill landed inside a write";
}

}  // namespace
}  // namespace orvane
