/*
 * Turns the layouts now on screen into window effects, after bending the state to fit them. A pass
 * corrects the trees for window size limits, refreshes the floating fits, reads the shown layouts
 * and computes frames for one tiled display after another. Windows to park, unpark and focus are
 * gathered across displays and queued in a fixed order: unpark, frames, focus, park, tab bars.
 * Each new frame is also written to its record, which lets the next pass skip windows that already
 * have it.
 */
#include <algorithm>
#include <set>
#include <utility>

#include "Reducer/StateReducer.h"

namespace orvane {

void StateReducer::applyTiledLayoutEffects(OrvaneState& state, Effects& effects,
                                           const LayoutPass& pass) {
    std::set<uint32_t> forced = pass.forceFrameWindowIDs;
    if (pass.forceFrameWindowID) forced.insert(*pass.forceFrameWindowID);

    const std::optional<int64_t> workspaceIndex =
        resolveWorkspaceIndex(state, state.activeWorkspaceID);
    if (!workspaceIndex) return;
    // This may rewrite the trees, so it has to come before the shown layouts are read; frames
    // computed from an earlier copy would ignore the corrected splits.
    enforceSizeLimits(state);
    refreshFloatingFits(state);
    const std::optional<DisplayLayouts> shown = state.shownLayouts();
    if (!shown) return;

    std::vector<TabBarSpec> tabBars;
    std::vector<uint32_t> toPark;
    std::vector<uint32_t> toUnpark;
    std::optional<uint32_t> focus = pass.focusWindowID;

    // A frame equal to the recorded one is skipped unless the pass repositions all or forces that
    // window. Forcing sends the frame again without touching the record. A window that has no
    // record still gets the effect.
    auto frameRule = [&](uint32_t windowID, const Rect& frame) {
        const WindowRecord* window = std::as_const(state).window(windowID);
        const bool current = window != nullptr && window->frame == frame;
        if (!pass.repositionAll && forced.count(windowID) == 0 && current) return;
        // Records are shared with the state the caller passed in; only a changed one is copied.
        if (window != nullptr && !current) state.window(windowID)->frame = frame;
        effects.push_back(effects::SetWindowFrame{windowID, frame});
    };

    for (const DisplayInfo& display : state.displays) {
        auto found = shown->find(display.uuid);
        if (found == shown->end() || found->second.mode != DisplayMode::tiled) continue;
        const DisplayLayout& layout = found->second;
        const std::optional<ResolvedPaneLayout> resolved =
            PaneLayoutEngine::computeLayout(layout, display.visibleFrame);
        if (!resolved) continue;
        tabBars.insert(tabBars.end(), resolved->tabBars.begin(), resolved->tabBars.end());

        // A full pass settles visibility too: hidden tabs are parked, windows with a visible frame
        // unparked. Other passes only park the floating pane's windows, when it is put away or a
        // pane is centred.
        if (pass.repositionAll) {
            toPark.insert(toPark.end(), resolved->hiddenTabWindowIDs.begin(),
                          resolved->hiddenTabWindowIDs.end());
            for (const auto& [windowID, frame] : resolved->visibleWindowFrames)
                toUnpark.push_back(windowID);
        } else if (layout.floatingPane && (layout.isFloatingPutAway() || layout.centeredPaneID)) {
            for (uint32_t windowID : PaneLayoutEngine::allWindowIDs(*layout.floatingPane))
                toPark.push_back(windowID);
        }

        for (const TabBarSpec& bar : resolved->tabBars) {
            // Scoping narrows the frames alone. The display's tab bars were gathered beforehand,
            // so the final render still carries them.
            if (pass.scopePaneID && *pass.scopePaneID != bar.paneID) continue;
            if (bar.activeIndex < 0 ||
                bar.activeIndex >= static_cast<int64_t>(bar.windowIDs.size()))
                continue;
            const uint32_t active = bar.windowIDs[static_cast<std::size_t>(bar.activeIndex)];
            auto frame = resolved->visibleWindowFrames.find(active);
            if (frame == resolved->visibleWindowFrames.end()) continue;
            // The pane's active tab replaces the focus window named by the pass, but only once it
            // is known to have a visible frame.
            if (pass.focusPaneID && *pass.focusPaneID == bar.paneID) focus = active;
            frameRule(active, frame->second);
        }

        // Visible windows outside the tab bars get their frames here; leaving out bar members
        // keeps them from being framed twice.
        if (!pass.scopePaneID) {
            std::set<uint32_t> inTabBars;
            for (const TabBarSpec& bar : resolved->tabBars)
                inTabBars.insert(bar.windowIDs.begin(), bar.windowIDs.end());
            for (const auto& [windowID, frame] : resolved->visibleWindowFrames) {
                if (inTabBars.count(windowID) == 0) frameRule(windowID, frame);
            }
        }
    }

    if (!toUnpark.empty()) {
        std::sort(toUnpark.begin(), toUnpark.end());
        // Placed ahead even of effects the caller had queued, so windows are back before a frame
        // or the focus reaches them.
        effects.insert(effects.begin(), effects::UnparkWindows{std::move(toUnpark)});
    }
    if (focus) effects.push_back(effects::FocusWindow{*focus});
    if (!toPark.empty()) {
        std::sort(toPark.begin(), toPark.end());
        effects.push_back(effects::ParkWindows{std::move(toPark)});
    }
    effects.push_back(effects::RenderTabBars{std::move(tabBars)});
}

void StateReducer::enforceSizeLimits(OrvaneState& in) {
    const PaneLayoutEngine::MinimumSizes minimums = minimumSizes(in);
    const PaneLayoutEngine::MaximumSizes maximums = maximumSizes(in);
    if (minimums.empty() && maximums.empty()) return;
    std::optional<DisplayLayouts> shown = in.shownLayouts();
    if (!shown) return;
    bool changed = false;
    for (const DisplayInfo& display : in.displays) {
        auto found = shown->find(display.uuid);
        if (found == shown->end()) continue;
        DisplayLayout& layout = found->second;
        if (layout.mode != DisplayMode::tiled || layout.zoomedPaneID || !layout.rootPane) continue;
        PaneNode adjusted = PaneLayoutEngine::enforceSizeLimits(
            *layout.rootPane, display.visibleFrame, minimums, maximums,
            PaneLayoutEngine::defaultTabBarHeight, PaneLayoutEngine::defaultContainerInset,
            PaneLayoutEngine::defaultGap);
        if (adjusted == *layout.rootPane) continue;
        layout.rootPane = std::move(adjusted);
        changed = true;
    }
    // The layouts were edited in a copy, which is stored only if some tree really differs.
    if (changed) in.setShownLayouts(shown);
}

Rect StateReducer::clampedFrame(const Rect& frame, const Rect& into) {
    const double width = std::min(frame.width, into.width);
    const double height = std::min(frame.height, into.height);
    // The size is cut first, then the origin pulled back. With an area from 0 to 1000, x 900 and
    // width 400 give x 600; width 1200 becomes 1000 at x 0.
    return Rect{std::max(into.x, std::min(frame.x, into.x + into.width - width)),
                std::max(into.y, std::min(frame.y, into.y + into.height - height)), width, height};
}

ReduceResult StateReducer::reduceRetileActiveDisplay(OrvaneState state,
                                                     const commands::RetileActiveDisplay&) {
    Effects effects;
    applyTiledLayoutEffects(state, effects, LayoutPass().withRepositionAll());
    return Reduction{std::move(state), std::move(effects)};
}

}  // namespace orvane
