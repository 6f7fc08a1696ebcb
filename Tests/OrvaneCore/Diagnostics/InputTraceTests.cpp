#include "Diagnostics/InputTrace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using testing::readFileText;
using testing::TemporaryDirectory;
using testing::writeFileText;

/// 2001-01-01 plus `seconds`, as a wall time.
std::chrono::system_clock::time_point since2001(double seconds) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(978307200.0 + seconds)));
}

class InputTraceTest : public ::testing::Test {
  protected:
    std::string marker() const { return (folder.path() / "orvane-input-trace").string(); }
    std::string log() const { return (folder.path() / "orvane-input-trace.log").string(); }
    void plantMarker() const { writeFileText(marker(), ""); }

    TemporaryDirectory folder;
    ManualClock clock{since2001(5000.25)};
};

TEST_F(InputTraceTest, OffWithoutMarkerAndDecidedOnceAtFirstUse) {
    InputTrace trace(marker(), log(), clock);
    bool built = false;
    trace.log([&] {
        built = true;
        return std::string("never");
    });
    EXPECT_FALSE(built);
    plantMarker();  // too late: the decision was made at the first use
    EXPECT_FALSE(trace.isOn());
    trace.log([] { return std::string("still nothing"); });
    trace.flush();
    EXPECT_FALSE(std::filesystem::exists(log()));
}

TEST_F(InputTraceTest, LinesAreStampedAndTheFirstLineOfARunEmptiesTheLog) {
    plantMarker();
    writeFileText(log(), "a line of an earlier run\n");
    {
        InputTrace quiet(marker(), log(), clock);
        EXPECT_TRUE(quiet.isOn());  // a run that writes nothing leaves the file as it was
    }
    EXPECT_EQ(readFileText(log()), "a line of an earlier run\n");
    {
        InputTrace trace(marker(), log(), clock);
        ASSERT_TRUE(trace.isOn());
        std::filesystem::remove(marker());  // deleting the marker while on changes nothing
        trace.log([] { return std::string("moves: 3 in 2 lanes"); });
        clock.advance(std::chrono::milliseconds(999'748));  // to 999.998 past a thousand
        trace.log([] { return std::string("two\nlines"); });
        clock.advance(std::chrono::milliseconds(6));
        trace.log([] { return std::string("wrapped"); });
        trace.flush();
    }
    EXPECT_EQ(readFileText(log()),
              "0.250 moves: 3 in 2 lanes\n999.998 two\nlines\n0.004 wrapped\n");
    struct stat info {};
    ASSERT_EQ(::stat(log().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(InputTraceTest, LinesOfSeveralThreadsKeepEachThreadsOrder) {
    plantMarker();
    constexpr int threads = 4, lines = 500;
    {
        InputTrace trace(marker(), log(), clock);
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t)
            writers.emplace_back([&, t] {
                for (int i = 0; i < lines; ++i)
                    trace.log([&] { return std::to_string(t) + " " + std::to_string(i); });
            });
        for (auto& w : writers) w.join();
    }  // the trace writes everything handed over before it goes
    std::vector<int> next(threads, 0);
    std::istringstream text(readFileText(log()));
    std::string stamp;
    int t = 0, i = 0, count = 0;
    while (text >> stamp >> t >> i) {
        ASSERT_EQ(i, next[t]) << "thread " << t;
        ++next[t];
        ++count;
    }
    EXPECT_EQ(count, threads * lines);
}

TEST_F(InputTraceTest, RefusesPlantedLogsAndMarkers) {
    // What another user of the shared folder could leave at the log path, and what must
    // stay untouched when our trace writes its first line.
    const auto victim = (folder.path() / "victim").string();
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const std::vector<Case> cases{
        {"symbolic link", [&] { ASSERT_EQ(::symlink(victim.c_str(), log().c_str()), 0); }},
        {"hard link", [&] { ASSERT_EQ(::link(victim.c_str(), log().c_str()), 0); }},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(log().c_str(), 0666), 0); }},
        {"folder", [&] { std::filesystem::create_directory(log()); }},
    };
    plantMarker();
    for (const auto& c : cases) {
        writeFileText(victim, "precious\n");
        c.plant();
        {
            InputTrace trace(marker(), log(), clock);
            trace.log([] { return std::string("first line"); });
            trace.flush();
        }
        EXPECT_EQ(readFileText(victim), "precious\n") << c.what;
        std::filesystem::remove_all(log());
    }

    // A log file of another user is not written to.
    if (::geteuid() == 0) {
        writeFileText(log(), "theirs\n");
        ASSERT_EQ(::chown(log().c_str(), 65534, 65534), 0);
        {
            InputTrace trace(marker(), log(), clock);
            trace.log([] { return std::string("first line"); });
            trace.flush();
        }
        EXPECT_EQ(readFileText(log()), "theirs\n");
        // Nor does a marker of another user switch the trace on.
        ASSERT_EQ(::lchown(marker().c_str(), 65534, 65534), 0);
        InputTrace trace(marker(), log(), clock);
        EXPECT_FALSE(trace.isOn());
    }
}

TEST(InputTraceLine, FormatsTheStampWithThreeDecimalsModuloAThousand) {
    EXPECT_EQ(InputTrace::formatLine(since2001(123456.7894), "x"), "456.789 x\n");
    EXPECT_EQ(InputTrace::formatLine(since2001(0), ""), "0.000 \n");
    // Before 2001 the stamp stays in range.
    EXPECT_EQ(InputTrace::formatLine(since2001(-0.5), "early"), "999.500 early\n");
}

}  // namespace
}  // namespace orvane
