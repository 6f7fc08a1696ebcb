#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "Concurrency/WorkItem.h"
#include "Diagnostics/InputTrace.h"
#include "Runtime.h"

namespace orvane {

/// Measures how smoothly the palette's list scrolls, for the input trace: each gap longer
/// than 25 ms between two reported positions is written at once, and 0.4 s after the last
/// position of a burst a summary of the burst (frames, median and worst gap). Records and
/// writes nothing while the trace is off. One per program; main thread only; the runtime
/// and the trace outlive it.
class PaletteScrollTrace {
  public:
    static constexpr double gapLimitMilliseconds = 25;
    static constexpr double summaryDelay = 0.4;

    PaletteScrollTrace(platform::Runtime& runtime, InputTrace& trace)
        : state_(std::make_shared<State>(runtime, trace)) {}
    ~PaletteScrollTrace();
    PaletteScrollTrace(const PaletteScrollTrace&) = delete;
    PaletteScrollTrace& operator=(const PaletteScrollTrace&) = delete;

    /// The list's new vertical scroll position.
    void note(double y);

  private:
    struct State {
        State(platform::Runtime& r, InputTrace& t) : runtime(r), trace(t) {}
        platform::Runtime& runtime;
        InputTrace& trace;
        int frames = 0;
        /// Kept as the clock's own time, so a gap of whole milliseconds measures exactly.
        std::chrono::steady_clock::time_point previousAt{};
        double last = 0;
        std::vector<double> gaps;
        std::shared_ptr<WorkItem> pending;
    };
    static void summarize(State& state);

    std::shared_ptr<State> state_;
};

}  // namespace orvane
