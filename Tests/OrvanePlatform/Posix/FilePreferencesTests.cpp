/*
 * Checks a preferences store kept in a JSON file, from plain round trips to a process killed while
 * writing. set changes what get returns at once, while the file follows later: when the writer's
 * delay has passed, on flush, or when the object is destroyed. An object reads the file when it is
 * created and again on synchronize, so tests open a second FilePreferences on the same folder to
 * see what is on disk. The timing tests move a ManualScheduler by hand and need no real waiting.
 * The last two tests are a pair, one running as the child process of the other.
 */
#include "Posix/FilePreferences.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "Concurrency/ManualScheduler.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;
constexpr auto own = Preferences::ownDomain;

TEST(FilePreferences, ValuesSurviveARestartWithTheirKinds) {
    testing::TemporaryDirectory folder;
    // JSON has no kind for bytes, so they need a marked form in the file. The nested dictionary is
    // the hardest to keep apart from it, with $data as its single key, and it must still come back
    // as a dictionary.
    const PlistValue bindings = PlistDict{
        {"flag", true},
        {"count", std::int64_t{-7}},
        {"ratio", 2.0},  // a real, not the integer 2
        {"name", "Zoë"},
        {"bytes", PlistData{0, 1, 2, 0xFF, 0x10}},
        {"list", PlistArray{1, "two", PlistArray{}, PlistDict{}}},
        // Keys that look like the file's own markers are kept apart from them.
        {"$data", "QUJD"},
        {"$$x", 1},
        {"nested", PlistDict{{"$data", PlistData{}}}},
    };
    {
        // The inner scope destroys the first object before the second one opens. Nothing calls
        // flush here, so the values reach the file through the destructor.
        FilePreferences preferences(folder.path() / "orvane");
        preferences.set(own, "keyboardBindings.v1", bindings);
        // These two bytes would also be valid JSON text, but must come back as data.
        preferences.set(own, "PaletteUsage", PlistData{'{', '}'});
        preferences.set(own, "layoutAutosave", true);
        // Setting nullopt removes the key, so the value set just before must not come back after
        // the restart.
        preferences.set(own, "layoutAutosave", std::nullopt);
        EXPECT_EQ(preferences.get(own, "keyboardBindings.v1"), bindings);
    }
    FilePreferences again(folder.path() / "orvane");
    EXPECT_EQ(again.get(own, "keyboardBindings.v1"), bindings);
    EXPECT_EQ(again.get(own, "PaletteUsage"), PlistValue(PlistData{'{', '}'}));
    EXPECT_EQ(again.get(own, "layoutAutosave"), std::nullopt);
    // perms::all covers the set-id and sticky bits too, so the folder must be exactly 0700 and the
    // file exactly 0600.
    EXPECT_EQ(fs::status(folder.path() / "orvane").permissions() & fs::perms::all,
              fs::perms::owner_all);
    EXPECT_EQ(fs::status(again.file()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(FilePreferences, OtherDomainsAreAbsentAndUnwritable) {
    testing::TemporaryDirectory folder;
    FilePreferences preferences(folder.path());
    preferences.set(Preferences::anyApplication, "NSZoomButtonShowMenu", false);
    preferences.set("com.apple.dock", "autohide", true);
    EXPECT_EQ(preferences.get(Preferences::anyApplication, "NSZoomButtonShowMenu"), std::nullopt);
    EXPECT_EQ(preferences.get("com.apple.dock", "autohide"), std::nullopt);
    // There is nothing to read or write for a foreign domain, and that counts as success.
    EXPECT_TRUE(preferences.synchronize("com.apple.dock"));
    EXPECT_FALSE(fs::exists(preferences.file()));
}

TEST(FilePreferences, AValueJSONCannotHoldIsRefusedAndTheRestStays) {
    testing::TemporaryDirectory folder;
    FilePreferences preferences(folder.path());
    preferences.set(own, "centerStageSize", 0.5);
    ::testing::internal::CaptureStderr();
    // JSON has no NaN, and the bytes FF FE below are not valid UTF-8. Both are refused inside set,
    // which logs the key and leaves the earlier value in place, so the later flush still succeeds.
    preferences.set(own, "centerStageSize", std::nan(""));
    preferences.set(own, "voiceMicrophone", PlistArray{std::string("\xFF\xFE")});
    const auto lines = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("preference centerStageSize not stored"), std::string::npos) << lines;
    EXPECT_NE(lines.find("preference voiceMicrophone not stored"), std::string::npos) << lines;
    EXPECT_EQ(preferences.get(own, "centerStageSize"), PlistValue(0.5));
    ASSERT_TRUE(preferences.flush());
    EXPECT_EQ(FilePreferences(folder.path()).get(own, "centerStageSize"), PlistValue(0.5));
}

TEST(FilePreferences, AnUnreadableFileIsSetAsideNotOverwritten) {
    testing::TemporaryDirectory folder;
    const auto file = folder.path() / "com.kelvora.orvane.json";
    // The text breaks off inside the word true, so it cannot be parsed.
    testing::writeFileText(file, "{\"layoutAutosave\": tru");
    ::testing::internal::CaptureStderr();
    FilePreferences preferences(folder.path());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(preferences.get(own, "layoutAutosave"), std::nullopt);
    preferences.set(own, "layoutAutosave", false);
    ASSERT_TRUE(preferences.flush());
    // The damaged text is kept byte for byte under a second name, so writing the new file does not
    // destroy it.
    EXPECT_EQ(testing::readFileText(folder.path() / "com.kelvora.orvane.json.unreadable"),
              "{\"layoutAutosave\": tru");
    EXPECT_EQ(FilePreferences(folder.path()).get(own, "layoutAutosave"), PlistValue(false));
}

TEST(FilePreferences, SynchronizeSeesAnotherProcessesWrite) {
    testing::TemporaryDirectory folder;
    FilePreferences first(folder.path());
    // Both objects open before anything is written, so the second holds an empty state until
    // synchronize reads the file again.
    FilePreferences second(folder.path());
    first.set(own, "voiceTrigger", "fn");
    ASSERT_TRUE(first.flush());
    EXPECT_EQ(second.get(own, "voiceTrigger"), std::nullopt);
    EXPECT_TRUE(second.synchronize(own));
    EXPECT_EQ(second.get(own, "voiceTrigger"), PlistValue("fn"));
}

TEST(FilePreferences, ABurstOfChangesIsOneLaterWriteAndReadsSeeItAtOnce) {
    testing::TemporaryDirectory folder;
    ManualClock clock;
    auto writer = std::make_shared<ManualScheduler>(clock);
    // Opens the file afresh on every call, so the answer comes from the disk and not from the
    // values preferences holds in memory.
    const auto onDisk = [&](std::string_view key) {
        return FilePreferences(folder.path(), writer).get(own, key);
    };
    {
        FilePreferences preferences(folder.path(), writer);
        // 40 steps of 0.01 s make 0.4 s, still short of the half second counted from the first
        // change. The further 0.1 s below reaches it; if each change restarted the wait, nothing
        // would be written by then.
        for (int step = 1; step <= 40; ++step) {
            preferences.set(own, "centerStageSize", 0.01 * step);
            writer->advance(0.01);
        }
        // Every read sees the last value; the disk has nothing before the first write is due.
        EXPECT_EQ(preferences.get(own, "centerStageSize"), PlistValue(0.4));
        EXPECT_FALSE(fs::exists(preferences.file()));
        writer->advance(0.1);
        EXPECT_EQ(onDisk("centerStageSize"), PlistValue(0.4));

        // The next change waits its own half second; the destructor writes what is pending.
        preferences.set(own, "layoutAutosave", false);
        writer->advance(0.4);
        EXPECT_EQ(onDisk("layoutAutosave"), std::nullopt);
        writer->advance(0.1);
        EXPECT_EQ(onDisk("layoutAutosave"), PlistValue(false));
        // The clock does not move after this change, so finding true on disk after the scope shows
        // that the destructor wrote it and not the scheduler.
        preferences.set(own, "layoutAutosave", true);
    }
    EXPECT_EQ(onDisk("layoutAutosave"), PlistValue(true));
}

TEST(FilePreferences, ADragIsWrittenAtMostEveryHalfSecondAndItsLastValueHalfASecondAfter) {
    testing::TemporaryDirectory folder;
    ManualClock clock;
    auto writer = std::make_shared<ManualScheduler>(clock);
    FilePreferences preferences(folder.path(), writer);
    const auto onDisk = [&] {
        // A missing file reads as empty text, so its first appearance counts as a change.
        return fs::exists(preferences.file()) ? testing::readFileText(preferences.file())
                                              : std::string();
    };
    // A slider dragged for 2 s at 60 moves a second, each move a new size.
    std::vector<int> writtenAt;  // the moves after which the file had changed
    std::string last = onDisk();
    for (int move = 1; move <= 120; ++move) {
        // Every move stores a different number, 0.501 up to 0.62, so a write always alters the
        // file's text and the comparison below notices it.
        preferences.set(own, "centerStageSize", 0.5 + move / 1000.0);
        EXPECT_EQ(preferences.get(own, "centerStageSize"), PlistValue(0.5 + move / 1000.0));
        // Rounded up on purpose: 30 steps make 500,000,010 ns, just past the half second, so the
        // first write falls on move 30. With 16,666,666 ns they would make 499,999,980 ns and the
        // write would slip to move 31.
        writer->advance(std::chrono::nanoseconds(16'666'667));  // a 60th of a second
        if (const std::string now = onDisk(); now != last) {
            writtenAt.push_back(move);
            last = now;
        }
    }
    // The first write half a second after the first move, then one per half second at most.
    ASSERT_GE(writtenAt.size(), 3u);
    // Writes after moves 30, 60, 90 and 120 make four. If each later one came a move late, at 61
    // and 92, there would be three, which is accepted too.
    EXPECT_LE(writtenAt.size(), 4u);
    EXPECT_EQ(writtenAt.front(), 30);
    for (std::size_t i = 1; i < writtenAt.size(); ++i)
        EXPECT_GE(writtenAt[i] - writtenAt[i - 1], 30) << i;
    // The burst's last value is on disk half a second after it, and nothing is written again.
    writer->advance(0.5);
    EXPECT_EQ(FilePreferences(folder.path()).get(own, "centerStageSize"),
              PlistValue(0.5 + 120 / 1000.0));
    last = onDisk();
    // Five idle seconds would reveal a timer that goes on writing without a change.
    writer->advance(5);
    EXPECT_EQ(onDisk(), last);
}

// ---- A write killed at any moment

constexpr const char* writerFolder = "ORVANE_PREFERENCES_WRITER";
// Half a megabyte makes a write last longer, which gives the kill a better chance to land inside
// it.
constexpr std::size_t payloadSize = 512 * 1024;

// The letter follows the number, 'b' for 1 and 'c' for 2, so a file mixed from two neighbouring
// versions equals neither of them.
PlistValue version(std::int64_t n) {
    return PlistDict{{"version", n},
                     {"payload", std::string(payloadSize, static_cast<char>('a' + n % 26))}};
}

// Run only as the child of the test below: writes ever newer versions until it is killed.
TEST(FilePreferences, DISABLED_WriterUntilKilled) {
    // The variable is set only by the parent test. Without the skip, a run that includes disabled
    // tests would stay in the endless loop below.
    const char* folder = std::getenv(writerFolder);
    if (!folder) GTEST_SKIP();
    FilePreferences preferences(folder);
    for (std::int64_t n = 1;; ++n) {
        // Printed before the write, and endl pushes it out at once. A line for version n therefore
        // also says that the flush of version n - 1 has returned.
        std::cout << "writing " << n << std::endl;
        preferences.set(own, "PaletteUsage", version(n));
        preferences.flush();
    }
}

TEST(FilePreferences, AKillMidWriteLeavesOneWholeVersion) {
    testing::TemporaryDirectory folder;
    // The rounds share one folder, so a later child starts from whatever the killed one before it
    // left behind.
    for (int killAfter : {2, 5, 9}) {
        int output[2];
        // Both pipe ends close on exec. The copy that dup2 puts on the child's standard output
        // does not inherit that flag and stays open.
        ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(output[1], STDOUT_FILENO);
            ::setenv(writerFolder, folder.path().c_str(), 1);
            // The child starts this same test program anew with just the writer test selected. If
            // exec fails, _exit ends the child before it can run on into the parent's checks.
            const char* argv[] = {"/proc/self/exe",
                                  "--gtest_filter=FilePreferences.DISABLED_WriterUntilKilled",
                                  "--gtest_also_run_disabled_tests", nullptr};
            ::execv(argv[0], const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::close(output[1]);
        // Kill as soon as the child says it is writing version `killAfter` (bounded wait).
        std::string seen;
        // The newline belongs to the mark, so that "writing 2" does not match the start of
        // "writing 20".
        const std::string mark = "writing " + std::to_string(killAfter) + "\n";
        char buffer[256];
        while (seen.find(mark) == std::string::npos) {
            pollfd p{output[0], POLLIN, 0};
            // Twenty seconds without output ends the wait. A read may also stop in the middle of a
            // line, so the search runs over all text gathered so far.
            if (::poll(&p, 1, 20000) <= 0) break;
            const auto n = ::read(output[0], buffer, sizeof buffer);
            if (n <= 0) break;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(output[0]);
        // Checked only after the child has been killed and waited for, so a failure here leaves no
        // process behind.
        ASSERT_NE(seen.find(mark), std::string::npos) << seen;

        FilePreferences preferences(folder.path());
        const auto value = preferences.get(own, "PaletteUsage");
        ASSERT_TRUE(value) << "round " << killAfter;
        const auto* n = value->find("version")->integer();
        ASSERT_TRUE(n);
        // With killAfter 5, version 4 was flushed before the mark appeared, so 4 is the least that
        // may be found. The child may get further before the signal lands, so higher numbers are
        // accepted.
        EXPECT_GE(*n, killAfter - 1);
        // The expected value is built again from the number found, so one changed byte in the
        // payload makes the comparison fail.
        EXPECT_EQ(*value, version(*n)) << "a torn version " << *n;
        // The killed write's temporary is gone once the preferences were opened again.
        for (const auto& item : fs::directory_iterator(folder.path()))
            EXPECT_EQ(item.path().filename(), "com.kelvora.orvane.json");
    }
}

}  // namespace
}  // namespace orvane::platform
