/*
 * Checks the intervals that Perf sends to whatever log is installed, using a log that turns each
 * call into one line of text. Perf::begin hands out an interval with the log's next id, and
 * Perf::end must be given that interval to close it. The log is shared by the whole of Perf, so
 * the fixture installs its own for each test and takes it out again.
 */
#include "Diagnostics/Perf.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {
namespace {

class RecordingLog final : public SignpostLog {
  public:
    bool isEnabled() const override { return enabled; }
    std::uint64_t makeSignpostID() override { return nextID++; }
    void beginInterval(std::string_view name, std::uint64_t id, std::string_view message) override {
        events.push_back("begin " + std::string(name) + " " + std::to_string(id) + " " +
                         std::string(message));
    }
    void endInterval(std::string_view name, std::uint64_t id, std::string_view message) override {
        events.push_back("end " + std::string(name) + " " + std::to_string(id) + " " +
                         std::string(message));
    }

    bool enabled = true;
    // Starts away from zero so that an id in the events can only have come from this log: the
    // first interval is 7, the next 8.
    std::uint64_t nextID = 7;
    std::vector<std::string> events;
};

class PerfTest : public ::testing::Test {
  protected:
    PerfTest() { Perf::setLog(&log); }
    // The log is a member and dies right after this body, so Perf must let go of the pointer
    // first.
    ~PerfTest() override { Perf::setLog(nullptr); }
    RecordingLog log;
};

TEST_F(PerfTest, EndingAnIntervalTwiceReportsItOnTheSecondEnd) {
    auto interval = Perf::begin("WindowMoves");
    Perf::end("WindowMoves", interval);
    // The second end still reaches the log with the same id, and its message carries the error.
    // With no message, an event ends in the space after the id.
    Perf::end("WindowMoves", interval);
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"begin WindowMoves 7 ", "end WindowMoves 7 ",
                                        "end WindowMoves 7 [Error] Interval already ended"}));
}

TEST_F(PerfTest, MeasureGivesBackTheBodysResultAndPassesItsErrorOn) {
    EXPECT_EQ(Perf::measure("OverviewShow", [] { return std::string("models"); }), "models");
    EXPECT_THROW(Perf::measure("SwipeSwitch", []() -> int { throw std::runtime_error("no"); }),
                 std::runtime_error);
    // The interval of the body that threw has its end as well, so measure closes it on the way out
    // before passing the exception on.
    EXPECT_EQ(log.events, (std::vector<std::string>{"begin OverviewShow 7 ", "end OverviewShow 7 ",
                                                    "begin SwipeSwitch 8 ", "end SwipeSwitch 8 "}));
}

TEST_F(PerfTest, NothingIsEmittedWhileNobodyRecords) {
    log.enabled = false;
    auto interval = Perf::begin("Chrome");
    Perf::end("Chrome", interval);
    // With no log installed, begin and end must still be callable; before this, a log was present
    // but not enabled.
    Perf::setLog(nullptr);
    Perf::end("Chrome", Perf::begin("Chrome"));
    EXPECT_TRUE(log.events.empty());
}

}  // namespace
}  // namespace orvane
