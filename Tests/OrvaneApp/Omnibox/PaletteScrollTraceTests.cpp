// The palette's scroll trace on virtual time: gap lines, the burst summary and silence while
// the input trace is off.

#include "Omnibox/PaletteScrollTrace.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Sim/ManualRuntime.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using Strings = std::vector<std::string>;

// Runs the scroll trace against a log in a temporary folder and reads the log back as plain
// messages. An existing marker file switches the input trace on; without it the same notes must
// leave no lines. A test feeds notes with `noteAt`, advances the virtual clock past the pause that
// ends a burst, then compares `lines`. The folder is declared first because the trace's paths are
// built from it, and `scroll` last because it uses both the runtime and the trace.
struct ScrollTraceRun {
    explicit ScrollTraceRun(bool on) {
        if (on) testing::writeFileText(folder.path() / "marker", "");
    }
    /// The messages written, without their time stamps.
    Strings lines() {
        // Flushed first so that the file holds everything noted so far.
        trace.flush();
        Strings out;
        std::istringstream text(testing::readFileText(folder.path() / "trace.log"));
        for (std::string line; std::getline(text, line);)
            out.push_back(line.substr(line.find(' ') + 1));
        return out;
    }
    /// Notes at the given milliseconds after the start, y growing by 10 each time.
    void noteAt(const std::vector<double>& milliseconds) {
        // Times count from this call and must not decrease, and y restarts with each call: {0, 25,
        // 50.5} advances by 0, 25 and 25.5 ms and notes y = 10, 20, 30.
        double now = 0, y = 0;
        for (double at : milliseconds) {
            runtime.advance((at - now) / 1000);
            now = at;
            scroll.note(y += 10);
        }
    }

    testing::TemporaryDirectory folder;
    platform::ManualRuntime runtime;
    InputTrace trace{(folder.path() / "marker").string(), (folder.path() / "trace.log").string(),
                     runtime.clock()};
    PaletteScrollTrace scroll{runtime, trace};
};

// Frames in gap lines count from 0, so the fifth note is frame 4 at y=50. Gap lines and the worst
// gap are in whole milliseconds, the median has one decimal: 25.5 ms shows as 26ms and 25.5ms.
// With the gaps 10, 20, 30 and 40 the median is 30, the upper of the middle two.
TEST(PaletteScrollTrace, GapLinesAndSummaries) {
    std::vector<double> everyTenFor2s;
    // 201 notes make 200 gaps of 10 ms and end at y = 2010.
    for (int i = 0; i <= 200; ++i) everyTenFor2s.push_back(i * 10.0);
    struct Case {
        const char* name;
        std::vector<double> notes;
        Strings expected;
    } cases[] = {
        {"one note",
         {0},
         {"palette scrolled: 1 frames, now at y=10, frame gap median 0.0ms, worst 0ms, over "
          "25ms: 0"}},
        {"every 10 ms for 2 s",
         everyTenFor2s,
         {"palette scrolled: 201 frames, now at y=2010, frame gap median 10.0ms, worst 10ms, "
          "over 25ms: 0"}},
        {"exactly 25 ms is no gap, 25.5 ms is",
         {0, 25, 50.5},
         {"palette frame gap 26ms before frame 2 at y=30",
          "palette scrolled: 3 frames, now at y=30, frame gap median 25.5ms, worst 26ms, over "
          "25ms: 1"}},
        {"median is the upper middle",
         {0, 10, 30, 60, 100},
         {"palette frame gap 30ms before frame 3 at y=40",
          "palette frame gap 40ms before frame 4 at y=50",
          "palette scrolled: 5 frames, now at y=50, frame gap median 30.0ms, worst 40ms, over "
          "25ms: 2"}},
    };
    for (const auto& c : cases) {
        ScrollTraceRun run(true);
        run.noteAt(c.notes);
        // 0.399 s after the last note only the gap lines are there; 0.002 s more passes the 0.4 s
        // pause and adds the summary, the last expected line.
        run.runtime.advance(0.399);
        const std::size_t gapLines = c.expected.size() - 1;
        EXPECT_EQ(run.lines().size(), gapLines) << c.name << ": no summary before 0.4 s";
        run.runtime.advance(0.002);
        EXPECT_EQ(run.lines(), c.expected) << c.name;
    }
}

TEST(PaletteScrollTrace, ANoteAfterASummaryStartsAFreshBurst) {
    ScrollTraceRun run(true);
    run.noteAt({0, 10});
    run.runtime.advance(1);
    // The second of silence before this note isn't counted as a frame gap: the new burst has one
    // frame and a worst gap of 0.
    run.noteAt({0});
    run.runtime.advance(1);
    const Strings lines = run.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1],
              "palette scrolled: 1 frames, now at y=10, frame gap median 0.0ms, worst 0ms, over "
              "25ms: 0");
}

TEST(PaletteScrollTrace, OffChangesNothing) {
    ScrollTraceRun run(false);
    // Gaps of 100 ms would give gap lines if the trace were on.
    run.noteAt({0, 100, 200});
    run.runtime.advance(1);
    EXPECT_EQ(run.lines(), Strings{});
}

}  // namespace
}  // namespace orvane
