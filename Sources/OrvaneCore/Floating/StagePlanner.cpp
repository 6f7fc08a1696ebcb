/*
 * Plans the rectangles between which a window's picture moves when a layout changes, without
 * drawing anything. The shared step is finding a window's place: a state's active layouts are laid
 * out display by display until one shows the window. A transition compares that place in two given
 * states, while a tab switch and a move to the pointer's display first run the reducer and measure
 * the state it returns. An arrival is picked by comparing the floating containers of two states.
 * No data is kept between calls.
 */
#include "Floating/StagePlanner.h"

#include <cmath>

#include "Geometry/PaneLayoutEngine.h"
#include "Reducer/StateReducer.h"

namespace orvane {

namespace {

// The pointer leads into `state.displays`, so it holds only as long as that state does; null when
// no display has the identifier.
const DisplayInfo* findDisplay(const OrvaneState& state, const std::string& uuid) {
    for (const DisplayInfo& display : state.displays)
        if (display.uuid == uuid) return &display;
    return nullptr;
}

// A display without a layout and a layout without a staged pane give the same empty answer, so
// comparing two results treats both as "nothing staged".
std::optional<std::string> stagedPane(const DisplayLayouts& layouts, const std::string& uuid) {
    auto layout = layouts.find(uuid);
    if (layout == layouts.end()) return std::nullopt;
    return layout->second.stagedPaneID();
}

std::optional<int32_t> pidOf(const OrvaneState& state, uint32_t windowID) {
    if (const WindowRecord* record = state.window(windowID)) return record->pid;
    return std::nullopt;
}

/// A whole-point figure for the trace, the fraction cut off.
std::string wholePoints(double value) {
    // Tested before the cast, because converting a double that `long long` cannot hold is
    // undefined. -3.7 gives "-3", and infinity or NaN gives "?".
    if (!std::isfinite(value) || std::abs(value) > 1e15) return "?";
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

}  // namespace

std::optional<ContainerLocation> StagePlanner::container(uint32_t windowID,
                                                         const OrvaneState& state) {
    const DisplayLayouts layouts = state.activeLayouts();
    // Walks the display list and not the layout map, so the order of the displays decides which
    // one wins.
    for (const DisplayInfo& display : state.displays) {
        auto layout = layouts.find(display.uuid);
        if (layout == layouts.end() || layout->second.mode != DisplayMode::tiled) continue;
        std::optional<ResolvedPaneLayout> resolved =
            PaneLayoutEngine::computeLayout(layout->second, display.visibleFrame);
        if (!resolved) continue;
        auto frame = resolved->visibleWindowFrames.find(windowID);
        if (frame == resolved->visibleWindowFrames.end()) continue;
        std::optional<std::string> paneID = layout->second.paneID(windowID);
        if (!paneID) continue;
        // A pane with a tab bar is placed by the bar's container frame; the window's own frame
        // serves only when no bar belongs to the pane.
        for (const TabBarSpec& bar : resolved->tabBars)
            if (bar.paneID == *paneID)
                return ContainerLocation{display.uuid, *paneID, bar.containerFrame};
        return ContainerLocation{display.uuid, *paneID, frame->second};
    }
    return std::nullopt;
}

Rect StagePlanner::shrunk(const Rect& rect) {
    // The size is rounded first and the origin follows from the rounded size. For x 10 and width
    // 1001: 920.92 becomes 921, and x becomes 10 + 80 * 0.5 = 50.
    const double width = std::round(rect.width * 0.92);
    const double height = std::round(rect.height * 0.92);
    return Rect{std::round(rect.x + (rect.width - width) * 0.5),
                std::round(rect.y + (rect.height - height) * 0.5), width, height};
}

std::optional<StageFlight> StagePlanner::transition(uint32_t windowID, const OrvaneState& before,
                                                    const OrvaneState& after,
                                                    const Context& context) {
    const std::optional<ContainerLocation> b = container(windowID, before);
    const std::optional<ContainerLocation> a = container(windowID, after);
    if (!b && !a) return std::nullopt;
    // The place after the change wins, so a window that moves between displays flies on the one it
    // arrives at.
    const std::string& uuid = a ? a->displayUUID : b->displayUUID;
    const DisplayInfo* display = findDisplay(after, uuid);
    if (!display) return std::nullopt;

    StageFlight flight;
    flight.display = *display;
    if (b && a) {
        flight.from = b->rect;
        flight.to = a->rect;
    } else if (a) {
        flight.from = shrunk(a->rect);
        flight.to = a->rect;
    } else {
        flight.from = b->rect;
        flight.to = shrunk(b->rect);
    }

    const DisplayLayouts layoutsAfter = after.activeLayouts();
    // Both staged panes are read for the flight's display, even when the window stood on another
    // display before.
    const std::optional<std::string> sB = stagedPane(before.activeLayouts(), uuid);
    const std::optional<std::string> sA = stagedPane(layoutsAfter, uuid);
    auto windowsOf = [&](const std::string& paneID, const std::string& displayUUID) {
        std::optional<std::set<uint32_t>> ids;
        // A missing callback and a callback that answers none both end as an empty set.
        if (context.containerWindowIDs) ids = context.containerWindowIDs(paneID, displayUUID);
        return ids.value_or(std::set<uint32_t>{});
    };
    // When the window's own pane was the staged one, its windows already travel as the container
    // picture and must not fade as well.
    const bool ownPaneLeaves = b && sB == b->paneID;
    // With p1 staged before, p2 staged after and the window in p2 both times, the windows of p1
    // fade and nothing is listed as appearing, since p2 is the window's own pane.
    if (sB && !ownPaneLeaves && sA != sB) flight.fadingWindowIDs = windowsOf(*sB, uuid);
    const bool ownPaneComes = a && sA == a->paneID;
    if (sA && !ownPaneComes && sB != sA) {
        // The lookup needs no end check: `sA` has a value only if this same map holds a layout for
        // the display.
        auto layout = layoutsAfter.find(uuid);
        if (const PaneNode* leaf = layout->second.leaf(*sA))
            if (std::optional<uint32_t> shown = leaf->shownWindowID())
                flight.appearingWindowIDs.insert(*shown);
    }
    // The picture is the window's container where it stands before the change, which may
    // be on another display than the one the flight plays on.
    if (b) flight.containerWindowIDs = windowsOf(b->paneID, b->displayUUID);
    flight.excludedWindowIDs = context.excludedWindowIDs;
    // Read from the state before, so a window whose record first comes with the change flies
    // without an icon.
    flight.iconPID = pidOf(before, windowID);
    if (a) flight.landingWindowID = windowID;
    flight.centring = sA.has_value();
    flight.backdropBefore = sB.has_value();
    flight.backdropAfter = sA.has_value();
    return flight;
}

std::string StagePlanner::rectText(const Rect& rect) {
    return "(x: " + wholePoints(rect.x) + ", y: " + wholePoints(rect.y) +
           ", width: " + wholePoints(rect.width) + ", height: " + wholePoints(rect.height) + ")";
}

std::string StagePlanner::transitionText(uint32_t windowID,
                                         const std::optional<ContainerLocation>& b,
                                         const std::optional<ContainerLocation>& a) {
    return "stage transition: window " + std::to_string(windowID) + " " +
           (b ? rectText(b->rect) : "hidden") + " \u2192 " + (a ? rectText(a->rect) : "hidden");
}

std::optional<StagePlanner::TabSwitch> StagePlanner::tabSwitch(const OrvaneState& before,
                                                               const std::string& paneID,
                                                               int64_t index) {
    // This local must outlive the search, because `layout` points into it and is read again for
    // the starting rectangle.
    const DisplayLayouts layouts = before.activeLayouts();
    const DisplayLayout* layout = nullptr;
    std::string uuid;
    for (const auto& [display, candidate] : layouts) {
        if (!candidate.floatingPane) continue;
        // A floating pane that is no single leaf gives null here and is passed over.
        const PaneLeaf* leaf = candidate.floatingPane->leafIfAny();
        if (leaf && leaf->id == paneID) {
            layout = &candidate;
            uuid = display;
            break;
        }
    }
    if (!layout || layout->isFloatingPutAway() || layout->centeredPaneID) return std::nullopt;
    ReduceResult reduced = StateReducer::reduce(before, commands::SelectTab{paneID, index});
    if (!reduced.ok()) return std::nullopt;
    const OrvaneState& after = reduced.value().state;
    const std::optional<DisplayLayout> layoutAfter = after.shownLayout(uuid);
    if (!layoutAfter || !layoutAfter->floatingPane) return std::nullopt;
    const std::optional<uint32_t> selected = layoutAfter->floatingPane->shownWindowID();
    if (!selected) return std::nullopt;
    const DisplayInfo* display = findDisplay(before, uuid);
    if (!display) return std::nullopt;
    // Both rectangles use the visible frame from before the switch, so a difference can come only
    // from the two layouts.
    const Rect from = PaneLayoutEngine::floatingRect(display->visibleFrame, *layout);
    const Rect to = PaneLayoutEngine::floatingRect(display->visibleFrame, *layoutAfter);
    if (from == to) return std::nullopt;
    return TabSwitch{*display, from, to, *selected, pidOf(after, *selected)};
}

std::optional<StagePlanner::Arrival> StagePlanner::arrival(const OrvaneState& before,
                                                           const OrvaneState& after,
                                                           const std::vector<WindowRecord>& live) {
    // The first set covers shown containers only, the second those of every workspace. A window
    // that merely comes into view with a workspace switch is therefore removed again. With 12, 40
    // and 57 after and 12 before, 40 and 57 remain and 57 is taken.
    std::set<uint32_t> arrived = StateReducer::floatingContainerWindowIDs(after, true);
    for (uint32_t known : StateReducer::floatingContainerWindowIDs(before, false))
        arrived.erase(known);
    if (arrived.empty()) return std::nullopt;
    const uint32_t windowID = *arrived.rbegin();
    const WindowRecord* observed = nullptr;
    for (const WindowRecord& record : live) {
        if (record.id == windowID) {
            observed = &record;
            break;
        }
    }
    if (!observed) return std::nullopt;
    std::optional<ContainerLocation> to = container(windowID, after);
    if (!to) return std::nullopt;
    // Read before `to` is moved into the result, which would leave its display identifier
    // unspecified.
    const bool backdropBefore = stagedPane(before.activeLayouts(), to->displayUUID).has_value();
    return Arrival{windowID, observed->frame, std::move(*to), backdropBefore};
}

StagePlanner::ArrivalStart StagePlanner::arrivalStart(uint32_t windowID, const Rect& observed,
                                                      const Rect& target,
                                                      const DisplayInfo& display) {
    // The test uses the display's whole frame, not its visible part. On a display from x 0 to
    // 1440, a centre at 1440 is outside, so a point on the border of two adjoining displays counts
    // for one of them.
    const double x = observed.x + observed.width * 0.5;
    const double y = observed.y + observed.height * 0.5;
    const Rect& frame = display.frame;
    if (x >= frame.x && x < frame.maxX() && y >= frame.y && y < frame.maxY())
        return ArrivalStart{observed, {windowID}};
    return ArrivalStart{shrunk(target), {}};
}

std::optional<ContainerLocation> StagePlanner::followingPointer(
    const OrvaneState& state, uint32_t windowID, const ContainerLocation& target,
    const std::optional<std::string>& pointerDisplay) {
    // Only the display of `target` matters here; its rectangle is not used.
    if (!pointerDisplay || *pointerDisplay == target.displayUUID) return std::nullopt;
    const std::optional<DisplayLayout> layout = state.shownLayout(*pointerDisplay);
    if (!layout || layout->mode != DisplayMode::tiled) return std::nullopt;
    // The reducer's result serves as a forecast: the window is looked up in the returned state,
    // and the one passed in stays as it is.
    ReduceResult moved =
        StateReducer::reduce(state, commands::MoveFloatingContainer{*pointerDisplay});
    if (!moved.ok()) return std::nullopt;
    return container(windowID, moved.value().state);
}

}  // namespace orvane
