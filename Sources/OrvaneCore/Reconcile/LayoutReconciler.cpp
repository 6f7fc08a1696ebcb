/*
 * Compares the frames the model asks for with the frames on screen and turns the differences into
 * a plan of windows to place and windows to park. The desired sets all come from placedWindows,
 * which runs the pane layout for the shown layouts. plan then judges each wanted window with
 * accepts and parks the hidden ones that still show, while loose reports visible windows that the
 * tiled layouts do not hold. Results depend on the arguments alone; no window is moved here.
 */
#include "Reconcile/LayoutReconciler.h"

#include <cmath>

#include "Geometry/PaneLayoutEngine.h"
#include "Geometry/ParkingGeometry.h"
#include "Geometry/TrackedWindows.h"

namespace orvane {

namespace {

// The comparison is strict: a frame whose visible extent just equals the threshold counts as not
// shown.
bool shows(const Rect& frame, const std::vector<DisplayInfo>& displays) {
    return ParkingGeometry::visibleExtent(frame, displays) >
           ParkingGeometry::parkedVisibilityThreshold;
}

}  // namespace

std::optional<DisplayInfo> LayoutReconciler::displayContainingCenter(const Rect& rect,
                                                                     const OrvaneState& in) {
    const double x = rect.x + rect.width * 0.5;
    const double y = rect.y + rect.height * 0.5;
    for (const DisplayInfo& display : in.displays) {
        const Rect& f = display.frame;
        // The right and bottom edges are excluded so that neighbours never both match: with
        // displays spanning 0 to 1920 and 1920 to 3840, a centre at x = 1920 belongs to the
        // second.
        if (f.x <= x && x < f.x + f.width && f.y <= y && y < f.y + f.height) return display;
    }
    return std::nullopt;
}

namespace {
/// The frames of the windows the shown tiled displays place, and (when asked for) their
/// hidden tabs; away windows left out.
std::map<uint32_t, Rect> placedWindows(const OrvaneState& state, std::set<uint32_t>* hiddenTabs) {
    std::map<uint32_t, Rect> visible;
    const DisplayLayouts shown = state.activeLayouts();
    auto wanted = [&](uint32_t windowID) {
        // An ID in the layout that has no window record is dropped, just like an away window.
        const WindowRecord* record = state.window(windowID);
        return record != nullptr && !record->isAway();
    };
    for (const DisplayInfo& display : state.displays) {
        auto layout = shown.find(display.uuid);
        if (layout == shown.end() || layout->second.mode == DisplayMode::floating) continue;
        const std::optional<ResolvedPaneLayout> resolved =
            PaneLayoutEngine::computeLayout(layout->second, display.visibleFrame);
        if (!resolved) continue;
        for (const auto& [windowID, frame] : resolved->visibleWindowFrames) {
            // Should two displays place the same window, the later one in state.displays wins.
            if (wanted(windowID)) visible.insert_or_assign(windowID, frame);
        }
        if (hiddenTabs == nullptr) continue;
        for (uint32_t windowID : resolved->hiddenTabWindowIDs) {
            if (wanted(windowID)) hiddenTabs->insert(windowID);
        }
    }
    return visible;
}
}  // namespace

LayoutReconciler::DesiredLayout LayoutReconciler::desiredLayout(const OrvaneState& state) {
    DesiredLayout desired;
    desired.visible = placedWindows(state, &desired.hidden);
    // Adds the windows of workspaces that their display is not showing to the hidden tabs already
    // collected. A window of the shown workspace that no layout mentions lands in neither set, so
    // plan leaves it where it is.
    for (const auto& [windowID, record] : state.windows) {
        if (desired.visible.count(windowID) > 0 || record.isAway() || record.pinnedAllWorkspaces)
            continue;
        if (record.workspaceID != state.shownWorkspaceID(record.displayUUID))
            desired.hidden.insert(windowID);
    }
    return desired;
}

std::map<uint32_t, Rect> LayoutReconciler::desiredVisibleFrames(const OrvaneState& state) {
    return placedWindows(state, nullptr);
}

std::set<uint32_t> LayoutReconciler::desiredVisibleWindowIDs(const OrvaneState& state) {
    std::set<uint32_t> result;
    // The map runs in ascending order, so the end is always the right hint for the insertion.
    for (const auto& [windowID, frame] : placedWindows(state, nullptr))
        result.insert(result.end(), windowID);
    return result;
}

// A frame passes when it matches its slot within the tolerance, or when a known size limit of the
// window explains the difference. Without this, a window that cannot take its slot's size would be
// reported and placed again on every pass.
bool LayoutReconciler::accepts(const Rect& actual, const Rect& expected,
                               const std::optional<SizeConstraints>& limits, double tolerance) {
    const double t = tolerance;
    const double dx = std::abs(actual.x - expected.x);
    const double dy = std::abs(actual.y - expected.y);
    const double dw = std::abs(actual.width - expected.width);
    const double dh = std::abs(actual.height - expected.height);
    // The left margin of the window in its slot less its right margin.
    const double dc = std::abs((actual.x - expected.x) -
                               ((expected.x + expected.width) - (actual.x + actual.width)));
    // An unknown limit matches nothing, so a window without recorded limits has only the plain
    // comparison to pass.
    auto near = [&](const std::optional<double>& limit, double size) {
        return limit && std::abs(*limit - size) <= t;
    };
    const SizeConstraints known = limits.value_or(SizeConstraints{});
    const std::optional<double>& maxWidth = known.maxWidth;
    const std::optional<double>& minWidth = known.minWidth;
    const std::optional<double>& minHeight = known.minHeight;

    const bool placed = dx <= t && dy <= t;
    if (actual.isWithin(expected, t)) return true;
    // Held at its maximum width, centred in the slot.
    if (dy <= t && dc <= 2 * t + 1 && actual.width < expected.width &&
        near(maxWidth, actual.width) && dh <= t) {
        // Moving a window by d changes the margin difference by 2d, hence the doubled tolerance;
        // the extra 1 admits an odd remainder split unevenly. In a slot at x 100 of width 800, a
        // window held at width 600 has equal margins at x 200; at x 203 they differ by 6, within
        // the 7 that a tolerance of 3 allows.
        return true;
    }
    // Held at its minimum height.
    const bool heldAtMinHeight =
        actual.height > expected.height && dh > t && near(minHeight, actual.height);
    if (placed && dw <= t && heldAtMinHeight) return true;
    // Held at its minimum width.
    const bool heldAtMinWidth =
        actual.width > expected.width && dw > t && near(minWidth, actual.width);
    // Lets both minimums apply at once: a 500 by 350 window at the origin of a 400 by 300 slot
    // passes if those are its minimums, though the height test above refused it for its width.
    const bool heightHeld =
        dh <= t || (actual.height > expected.height && near(minHeight, actual.height));
    return placed && heldAtMinWidth && heightHeld;
}

ReconcilePlan LayoutReconciler::plan(const OrvaneState& state,
                                     const std::map<uint32_t, Rect>& onScreen,
                                     const std::set<uint32_t>& existing, double tolerance) {
    const DesiredLayout desired = desiredLayout(state);
    ReconcilePlan plan;

    // Displays where a window sits in the user's own full screen: leave them alone.
    std::set<std::string> fullScreenDisplays;
    for (const auto& [windowID, record] : state.windows) {
        if (!record.isInUserFullScreen()) continue;
        auto frame = onScreen.find(windowID);
        if (frame == onScreen.end()) continue;
        // The display is found from the window's actual frame, not from its record; a centre
        // outside every display protects none.
        if (auto display = displayContainingCenter(frame->second, state))
            fullScreenDisplays.insert(display->uuid);
    }

    for (const auto& [windowID, expected] : desired.visible) {
        // A window missing from existing is skipped, but one that exists without a frame in
        // onScreen goes on and is placed.
        if (existing.count(windowID) == 0) continue;
        const WindowRecord* record = state.window(windowID);
        if (record != nullptr && fullScreenDisplays.count(record->displayUUID) > 0) continue;
        auto found = onScreen.find(windowID);
        const std::optional<Rect> actual =
            found == onScreen.end() ? std::nullopt : std::optional<Rect>(found->second);
        // Visibility comes before accepts, since a parked window would fail that too and be
        // reported as misplaced instead of hidden.
        if (!actual || !shows(*actual, state.displays)) {
            plan.violations.push_back(
                {windowID, ReconcileViolation::Kind::activeTabHidden, expected, actual});
            plan.place.push_back({windowID, expected});
            continue;
        }
        const std::optional<SizeConstraints> limits =
            record != nullptr ? record->sizeConstraints : std::optional<SizeConstraints>();
        if (!accepts(*actual, expected, limits, tolerance)) {
            plan.violations.push_back(
                {windowID, ReconcileViolation::Kind::activeTabMisplaced, expected, actual});
            plan.place.push_back({windowID, expected});
        }
    }

    for (uint32_t windowID : desired.hidden) {
        auto found = onScreen.find(windowID);
        // Having no frame on screen already satisfies a hidden window, so there is nothing to
        // park.
        if (found == onScreen.end()) continue;
        const Rect& actual = found->second;
        if (!shows(actual, state.displays)) continue;
        // Here the window's present position decides, not its recorded display, so nothing lying
        // over a full-screen display is touched.
        if (auto display = displayContainingCenter(actual, state);
            display && fullScreenDisplays.count(display->uuid) > 0) {
            continue;
        }
        const WindowRecord* record = state.window(windowID);
        // The kind only labels the violation; the window is parked either way.
        const auto kind = record != nullptr && record->workspaceID != state.activeWorkspaceID
                              ? ReconcileViolation::Kind::foreignWorkspaceVisible
                              : ReconcileViolation::Kind::inactiveTabVisible;
        plan.violations.push_back({windowID, kind, std::nullopt, actual});
        plan.park.push_back(windowID);
    }
    return plan;
}

// Finds document windows of the active workspace that show on a tiled display without being
// tracked by a tiled layout. Floating and away windows do not count.
std::vector<uint32_t> LayoutReconciler::loose(const OrvaneState& state,
                                              const std::map<uint32_t, Rect>& onScreen) {
    std::vector<uint32_t> result;
    if (state.displays.empty()) return result;
    const DisplayLayouts shown = state.activeLayouts();
    const std::set<uint32_t> tracked = tiledTrackedWindowIDs(state, true);
    for (const auto& [windowID, record] : state.windows) {
        if (record.workspaceID != state.activeWorkspaceID || !record.isDocument() ||
            record.isFloating || record.isAway() || tracked.count(windowID) > 0) {
            continue;
        }
        auto frame = onScreen.find(windowID);
        if (frame == onScreen.end() || !shows(frame->second, state.displays)) continue;
        const std::optional<DisplayInfo> display = displayContainingCenter(frame->second, state);
        // A window may show at a display's edge while its centre lies on none; it then has no
        // display to be judged by and is left out.
        if (!display) continue;
        auto layout = shown.find(display->uuid);
        if (layout == shown.end() || layout->second.mode != DisplayMode::tiled) continue;
        result.push_back(windowID);
    }
    return result;
}

}  // namespace orvane
