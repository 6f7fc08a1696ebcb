/*
 * Moves and resizes windows through Accessibility, one at a time or in batches. A placement is
 * prepared (window made visible, write order chosen), written, read back and corrected, then
 * reported to the observer callback. Batches finish their first writes before any read-back, and
 * look again for missing windows only after the others are written. Position and size writes run
 * with the application's enhanced user interface attribute off; a thread already in that process's
 * lane skips the switching.
 */
#include <cmath>

#include "Geometry/ParkingGeometry.h"
#include "Windows/AXRead.h"
#include "Windows/AXWindowSystem.h"

namespace orvane {

using namespace platform;

namespace {

/// The process whose lane the current thread runs, while a lane body runs on it.
thread_local std::optional<Pid> laneMark;

// An empty mark equals no pid, so a thread outside any lane gets false.
bool inLaneOf(Pid pid) {
    return laneMark == pid;
}

/// The writes made while it lives go to the window server together.
struct HeldWrites {
    explicit HeldWrites(Accessibility& ax) : ax(ax) { ax.holdWrites(); }
    ~HeldWrites() { ax.sendHeldWrites(); }
    // A copy would call `sendHeldWrites` a second time when destroyed.
    HeldWrites(const HeldWrites&) = delete;
    HeldWrites& operator=(const HeldWrites&) = delete;
    Accessibility& ax;
};

}  // namespace

void AXWindowSystem::writePosition(const AXElement& window, double x, double y) {
    // A value that cannot be made (not finite) is not written.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    platform_.ax.setAttribute(window, "AXPosition", AXValue(Point{x, y}));
}

void AXWindowSystem::writeSize(const AXElement& window, double width, double height) {
    if (!std::isfinite(width) || !std::isfinite(height)) return;
    platform_.ax.setAttribute(window, "AXSize", AXValue(Size{width, height}));
}

// True only if the window was in full screen and accepted the change, so the caller waits for the
// transition only when there is one.
bool AXWindowSystem::exitNativeFullScreen(const AXElement& window) {
    if (!AXRead::isTrue(platform_.ax, window, "AXFullScreen")) return false;
    return platform_.ax.setAttribute(window, "AXFullScreen", AXValue(false)) == AXError::success;
}

std::vector<DisplayInfo> AXWindowSystem::displayFrames() {
    auto& server = platform_.displays;
    const DisplayID main = server.mainDisplay();
    std::vector<DisplayInfo> displays;
    for (DisplayID id : server.activeDisplays()) {
        const Rect bounds = server.bounds(id);
        displays.push_back(DisplayInfo{std::to_string(id), "", bounds, bounds, id == main});
    }
    return displays;
}

// Goes by the centre of the frame. Left and top edges belong to a display, right and bottom edges
// do not, so a centre on a shared edge has one owner: with displays spanning 0 to 1000 and 1000 to
// 2000, x = 1000 gives the second. A centre outside every display gives nullopt.
std::optional<std::size_t> AXWindowSystem::displayIndex(const Rect& frame,
                                                        const std::vector<DisplayInfo>& displays) {
    const double cx = frame.midX();
    const double cy = frame.midY();
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const Rect& d = displays[i].frame;
        if (d.x <= cx && cx < d.maxX() && d.y <= cy && cy < d.maxY()) return i;
    }
    return std::nullopt;
}

AXWindowSystem::WriteOrder AXWindowSystem::writeOrder(const std::optional<Rect>& current,
                                                      const Rect& target,
                                                      const std::vector<DisplayInfo>& displays) {
    // Without a readable frame there is nothing to compare, so the default order applies.
    if (!current) return {};
    const bool parked = ParkingGeometry::isParked(*current, displays);
    // Two frames whose centres both lie off every display compare equal here and take the
    // same-display path below.
    if (displayIndex(*current, displays) != displayIndex(target, displays)) {
        if (parked) return {true, std::nullopt};
        // Shrinks first to the smaller of each dimension, so the window crosses over no larger
        // than either frame. From 1200x600 to 800x900 it becomes 800x600, moves, and then gets
        // 800x900.
        return {false, Size{std::min(target.width, current->width),
                            std::min(target.height, current->height)}};
    }
    // Compared by area, not by side: 1000x500 to 600x700 falls from 500000 to 420000 and counts as
    // shrinking although the height grows.
    const bool shrinking = target.width * target.height < current->width * current->height;
    return {parked || shrinking, std::nullopt};
}

void AXWindowSystem::writeFrame(const AXElement& window, const Rect& target,
                                const WriteOrder& order) {
    // A backend that takes both at once needs no order: nothing is in between.
    if (std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.width) &&
        std::isfinite(target.height) &&
        platform_.ax.setPositionAndSize(window, Point{target.x, target.y},
                                        Size{target.width, target.height}) == AXError::success)
        return;
    // Reached when a value is not finite or the combined call did not succeed. The separate
    // writers check their own values, so a bad x drops the position but still lets the size
    // through.
    if (order.shrinkBeforeMoving)
        writeSize(window, order.shrinkBeforeMoving->width, order.shrinkBeforeMoving->height);
    if (order.sizeFirst) {
        writeSize(window, target.width, target.height);
        writePosition(window, target.x, target.y);
    } else {
        writePosition(window, target.x, target.y);
        writeSize(window, target.width, target.height);
    }
}

// Returns the frame the window is taken to have, or nullopt if it cannot be read even after one
// more position write. The size is corrected at most once; whatever size the window then keeps is
// accepted.
std::optional<Rect> AXWindowSystem::checkPlacement(const AXElement& window, const Rect& target) {
    auto& ax = platform_.ax;
    auto observed = AXRead::frame(ax, window);
    if (!observed) {
        writePosition(window, target.x, target.y);
        return AXRead::frame(ax, window);
    }
    if (std::abs(observed->width - target.width) > sizeTolerance ||
        std::abs(observed->height - target.height) > sizeTolerance) {
        writeSize(window, target.width, target.height);
        // The position is written again after the size, in case the resize shifted the window.
        writePosition(window, target.x, target.y);
        observed = AXRead::frame(ax, window);
        if (!observed) {
            writePosition(window, target.x, target.y);
            return AXRead::frame(ax, window);
        }
    }

    double x = target.x;
    // A window that stayed clearly narrower than its target is centred in it: target x 100 and
    // width 800 with an observed width of 600 gives x = 100 + 200 / 2 = 200. Height gets no such
    // treatment, and a width of zero is not centred.
    if (observed->width > 0 && observed->width < target.width - narrowWindowThreshold)
        x = target.x + std::round((target.width - observed->width) / 2);
    if (std::abs(observed->x - x) > positionTolerance ||
        std::abs(observed->y - target.y) > positionTolerance) {
        writePosition(window, x, target.y);
        // The corrected position is assumed to hold and is not read back; the size is the observed
        // one.
        return Rect{x, target.y, observed->width, observed->height};
    }
    return observed;
}

// Makes the window placeable and picks its write order without writing the new frame. Nullopt
// means no trust or no window found within `tries`. With a `batch`, hidden states and displays are
// asked for once and reused for the following windows.
std::optional<AXWindowSystem::Placement> AXWindowSystem::preparePlacement(std::uint32_t windowID,
                                                                          const Rect& frame,
                                                                          int tries,
                                                                          BatchFacts* batch) {
    auto& ax = platform_.ax;
    if (!ax.isProcessTrusted()) return std::nullopt;
    // An unknown owner is not fatal here, because `findWindow` looks it up again on each of its
    // tries.
    if (auto owner = ownerPID(windowID)) {
        bool hidden;
        if (!batch) {
            hidden = platform_.workspace.isHidden(*owner);
        } else if (auto seen = batch->hidden.find(*owner); seen != batch->hidden.end()) {
            hidden = seen->second;
        } else {
            hidden = batch->hidden[*owner] = platform_.workspace.isHidden(*owner);
        }
        if (hidden) {
            platform_.workspace.unhide(*owner);
            // Unhidden now, for the rest of the batch too.
            if (batch) batch->hidden[*owner] = false;
        }
    }
    const auto found = findWindow(windowID, tries);
    if (!found) return std::nullopt;
    if (AXRead::isTrue(ax, found->element, "AXMinimized"))
        ax.setAttribute(found->element, "AXMinimized", AXValue(false));
    if (exitNativeFullScreen(found->element)) platform_.runtime.sleepFor(fullScreenExitWait);

    // Read after any restore and full-screen exit, since the write order depends on where the
    // window stands now.
    const auto current = AXRead::frame(ax, found->element);
    if (!batch)
        return Placement{windowID, frame, *found, writeOrder(current, frame, displayFrames())};
    if (!batch->displays) batch->displays = displayFrames();
    return Placement{windowID, frame, *found, writeOrder(current, frame, *batch->displays)};
}

void AXWindowSystem::reportPlacement(const Placement& placement,
                                     const std::optional<Rect>& observed) {
    // An unreadable frame is not reported at all, so the observer learns nothing false from it.
    if (!observed || !onPlacementObserved) return;
    // What the window declares it takes outweighs a read-back that says otherwise: only
    // a limit of its declaration is learned then.
    Rect seen = *observed;
    if (auto declared = platform_.ax.sizeWithinDeclaredLimits(
            placement.found.element, Size{placement.frame.width, placement.frame.height})) {
        // Only the size is replaced; the position stays the observed one.
        seen.width = declared->width;
        seen.height = declared->height;
    }
    onPlacementObserved(placement.windowID, placement.frame, seen);
}

void AXWindowSystem::setFrame(std::uint32_t windowID, const Rect& frame) {
    const auto placement = preparePlacement(windowID, frame, setFrameTries);
    if (!placement) return;
    std::optional<Rect> observed;
    withEnhancedUserInterfaceDisabled(placement->found.pid, [&] {
        writeFrame(placement->found.element, frame, placement->order);
        observed = checkPlacement(placement->found.element, frame);
    });
    reportPlacement(*placement, observed);
}

void AXWindowSystem::setFrames(const std::vector<std::pair<std::uint32_t, Rect>>& frames) {
    setFramesThen(frames, {});
}

// Works in phases: write the windows found at once, retry the missing ones, run `afterWrites`,
// then check and report each written window. `afterWrites` runs once if set, even when no window
// was found.
void AXWindowSystem::setFramesThen(const std::vector<std::pair<std::uint32_t, Rect>>& frames,
                                   const std::function<void()>& afterWrites) {
    std::vector<Placement> written;
    written.reserve(frames.size());
    std::vector<std::pair<std::uint32_t, Rect>> notFound;
    BatchFacts batch;
    auto write = [&](std::uint32_t windowID, const Rect& frame, int tries) {
        auto placement = preparePlacement(windowID, frame, tries, &batch);
        if (!placement) return false;
        withEnhancedUserInterfaceDisabled(placement->found.pid, [&] {
            writeFrame(placement->found.element, frame, placement->order);
        });
        // Keeps the element found, so the checking phase needs no second lookup. Windows that were
        // never found are missing from this list and are neither checked nor reported.
        written.push_back(std::move(*placement));
        return true;
    };
    // A window not found at once is looked for again after the others are written, so
    // that its retries hold none of them back.
    {
        // The inner scope sends the held writes before the retry sleep and before `afterWrites`.
        // Writes made by the retries below are not held.
        HeldWrites held(platform_.ax);
        for (const auto& [windowID, frame] : frames)
            if (!write(windowID, frame, 1)) notFound.emplace_back(windowID, frame);
    }
    if (!notFound.empty()) {
        platform_.runtime.sleepFor(retryInterval);
        // One try is already spent, hence one fewer here. The sleep above stands in for the pause
        // `findWindow` makes between attempts.
        for (const auto& [windowID, frame] : notFound) write(windowID, frame, setFrameTries - 1);
    }
    if (afterWrites) afterWrites();
    for (const auto& placement : written) {
        std::optional<Rect> observed;
        withEnhancedUserInterfaceDisabled(placement.found.pid, [&] {
            observed = checkPlacement(placement.found.element, placement.frame);
        });
        reportPlacement(placement, observed);
    }
}

bool AXWindowSystem::movesWithoutWaitingOnApplications() {
    return !platform_.ax.callsWaitOnApplications();
}

void AXWindowSystem::setPosition(std::uint32_t windowID, double x, double y) {
    writePositionOf(windowID, x, y, setPositionTries);
}

// False means only that the window was not found and is worth a retry. Missing trust returns true,
// because looking again would not help.
bool AXWindowSystem::writePositionOf(std::uint32_t windowID, double x, double y, int tries) {
    if (!platform_.ax.isProcessTrusted()) return true;
    const auto found = findWindow(windowID, tries);
    if (!found) return false;
    withEnhancedUserInterfaceDisabled(found->pid, [&] { writePosition(found->element, x, y); });
    return true;
}

// Only moves windows: nothing is unhidden, restored or read back, unlike in `setFrames`.
void AXWindowSystem::setPositions(const std::vector<Position>& positions) {
    std::vector<Position> notFound;
    {
        HeldWrites held(platform_.ax);
        for (const auto& p : positions)
            if (!writePositionOf(p.windowID, p.x, p.y, 1)) notFound.push_back(p);
    }
    // As in `setFrames`: the retries hold back none of the others.
    if (notFound.empty()) return;
    platform_.runtime.sleepFor(retryInterval);
    for (const auto& p : notFound) writePositionOf(p.windowID, p.x, p.y, setPositionTries - 1);
}

// Switches the attribute once around the whole body, so that writes to the same application inside
// it need not each read and toggle it.
void AXWindowSystem::inLane(Pid pid, const std::function<void()>& body) {
    withEnhancedUserInterfaceDisabled(pid, [&] {
        // A lane inside another application's lane gives the outer mark back afterwards.
        const auto outer = laneMark;
        // Set inside the wrapper's body. Set any earlier, it would make the wrapper believe it was
        // already in the lane and skip the switching.
        laneMark = pid;
        // A destructor restores the mark, so an exception from the body cannot leave the thread
        // marked.
        struct Restore {
            std::optional<Pid> mark;
            ~Restore() { laneMark = mark; }
        } restore{outer};
        body();
    });
}

void AXWindowSystem::withEnhancedUserInterfaceDisabled(Pid pid, const std::function<void()>& body) {
    if (inLaneOf(pid)) {
        body();
        return;
    }
    auto& ax = platform_.ax;
    const auto app = ax.application(pid);
    // An application whose attribute does not read as true is left alone, so it is never switched
    // on by the restore.
    if (!AXRead::isTrue(ax, app, "AXEnhancedUserInterface")) {
        body();
        return;
    }
    ax.setAttribute(app, "AXEnhancedUserInterface", AXValue(false));
    // Restores the attribute on every way out of the body, exceptions included.
    struct SwitchBack {
        Accessibility& ax;
        AXElement app;
        ~SwitchBack() { ax.setAttribute(app, "AXEnhancedUserInterface", AXValue(true)); }
    } switchBack{ax, app};
    body();
}

}  // namespace orvane
