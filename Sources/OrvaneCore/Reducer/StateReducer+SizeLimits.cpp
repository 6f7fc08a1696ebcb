/*
 * Learns how small and how large windows are willing to be, and hands those limits to the layout
 * as tables keyed by window number. Observations go through `learnedLimits`, which both the query
 * `learnsNothing` and the reducing rule use, so the two agree on what counts as news. A changed
 * limit is stored in the window's record and followed by a layout pass and a checkpoint.
 */
#include <cmath>
#include <optional>
#include <utility>

#include "Reducer/StateReducer.h"

namespace orvane {

PaneLayoutEngine::MinimumSizes StateReducer::minimumSizes(const OrvaneState& in) {
    std::optional<Rect> largest;
    for (const DisplayInfo& display : in.displays) {
        const Rect& visible = display.visibleFrame;
        // Compared by area with a strict test, so of two equally large displays the first one
        // stays.
        if (!largest || visible.width * visible.height > largest->width * largest->height)
            largest = visible;
    }
    PaneLayoutEngine::MinimumSizes result;
    for (const auto& [id, window] : in.windows) {
        const auto& limits = window.sizeConstraints;
        if (!limits || (!limits->minWidth && !limits->minHeight)) continue;
        // A side without a learned minimum counts as 0, which demands nothing.
        double width = limits->minWidth.value_or(0);
        double height = limits->minHeight.value_or(0);
        // One window may not claim more than 60% of the largest visible area per side: on a width
        // of 1000, a minimum of 900 becomes 600. With no display the minimums pass uncapped.
        if (largest) {
            width = std::min(width, 0.6 * largest->width);
            height = std::min(height, 0.6 * largest->height);
        }
        result[id] = PaneLayoutEngine::MinimumSize{width, height};
    }
    return result;
}

PaneLayoutEngine::MaximumSizes StateReducer::maximumSizes(const OrvaneState& in) {
    PaneLayoutEngine::MaximumSizes result;
    for (const auto& [id, window] : in.windows) {
        const auto& limits = window.sizeConstraints;
        if (!limits || (!limits->maxWidth && !limits->maxHeight)) continue;
        // A side without a maximum stays empty here; a 0 would read as a limit.
        result[id] = PaneLayoutEngine::MaximumSize{limits->maxWidth, limits->maxHeight};
    }
    return result;
}

namespace {

/// The window's size limits once the observation is learned; none when they stay as they are.
std::optional<SizeConstraints> learnedLimits(const OrvaneState& state,
                                             const commands::ObserveWindowSize& command) {
    const auto& [windowID, requested, actual] = command;
    constexpr double tolerance = 2.0;
    const WindowRecord* window = state.window(windowID);
    if (window == nullptr) return std::nullopt;
    for (const DisplayInfo& display : state.displays) {
        // A window that fills a screen tells nothing about its limits.
        if (std::fabs(actual.width - display.frame.width) < tolerance &&
            std::fabs(actual.height - display.frame.height) < tolerance) {
            return std::nullopt;
        }
    }
    const SizeConstraints current = window->sizeConstraints.value_or(SizeConstraints{});
    const SizeConstraints updated = current.updated(requested, actual, tolerance);
    if (updated == current) return std::nullopt;
    return updated;
}

}  // namespace

bool StateReducer::learnsNothing(const OrvaneState& state,
                                 const commands::ObserveWindowSize& observed) {
    return !learnedLimits(state, observed);
}

ReduceResult StateReducer::reduceObserveWindowSize(OrvaneState state,
                                                   const commands::ObserveWindowSize& command) {
    const std::optional<SizeConstraints> updated = learnedLimits(std::as_const(state), command);
    if (!updated) return Reduction{std::move(state), {}};

    // The pointer needs no check, since `learnedLimits` yields a value only for a window with a
    // record.
    state.window(command.windowID)->sizeConstraints = updated->isEmpty() ? std::nullopt : updated;
    Effects effects;
    applyTiledLayoutEffects(state, effects);
    appendCheckpoint(state, effects);
    return Reduction{std::move(state), std::move(effects)};
}

}  // namespace orvane
