/*
 * Times the gaps between scroll positions, logs the long ones and sums up each burst. Every traced
 * position restarts the summary timer, so summarize runs only after the list has been still for
 * 0.4 s, then clears the burst.
 */
#include "Omnibox/PaletteScrollTrace.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace orvane {

namespace {

template <class... Args>
std::string formatted(const char* format, Args... args) {
    char line[160];
    // Text beyond 159 characters is cut, not overrun.
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

}  // namespace

PaletteScrollTrace::~PaletteScrollTrace() {
    if (state_->pending) state_->pending->cancel();
}

void PaletteScrollTrace::note(double y) {
    State& s = *state_;
    if (!s.trace.isOn()) return;
    const auto now = s.runtime.clock().uptime();
    // The first position of a burst has no predecessor, so the idle time before it is not counted
    // as a gap.
    if (s.frames > 0) {
        const double gap = std::chrono::duration<double, std::milli>(now - s.previousAt).count();
        s.gaps.push_back(gap);
        if (gap > gapLimitMilliseconds)
            s.trace.log([&] {
                return formatted("palette frame gap %.0fms before frame %d at y=%.0f", gap,
                                 s.frames, y);
            });
    }
    s.previousAt = now;
    s.last = y;
    ++s.frames;
    if (s.pending) s.pending->cancel();
    s.pending = s.runtime.mainQueue().asyncAfter(delayFromSeconds(summaryDelay),
                                                 [weak = std::weak_ptr<State>(state_)] {
                                                     if (auto state = weak.lock())
                                                         summarize(*state);
                                                 });
}

void PaletteScrollTrace::summarize(State& s) {
    s.pending.reset();
    // Sorting serves both the median and the worst gap, which ends up last. For an even count the
    // upper middle is taken: 10, 20, 30, 40 gives 30.
    std::sort(s.gaps.begin(), s.gaps.end());
    const double median = s.gaps.empty() ? 0 : s.gaps[s.gaps.size() / 2];
    if (s.trace.isOn()) {
        const double worst = s.gaps.empty() ? 0 : s.gaps.back();
        const auto over = std::count_if(s.gaps.begin(), s.gaps.end(),
                                        [](double g) { return g > gapLimitMilliseconds; });
        s.trace.log([&] {
            return formatted(
                "palette scrolled: %d frames, now at y=%.0f, frame gap median %.1fms, worst "
                "%.0fms, over 25ms: %d",
                s.frames, s.last, median, worst, static_cast<int>(over));
        });
    }
    // Reset even if the trace was switched off meanwhile, so old gaps do not leak into the next
    // burst.
    s.frames = 0;
    s.gaps.clear();
}

}  // namespace orvane
