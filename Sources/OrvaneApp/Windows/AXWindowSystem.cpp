/*
 * Builds the list of windows to manage from the window server's rows. On-screen rows come first,
 * then tracked windows missing from them are looked up; each accepted row becomes a classified
 * record, and native tab groups are collapsed at the end. The result is reused while the desktop
 * generation, displays and tracked set stay the same. One lock guards the verdicts, the kept list
 * and the full-screen memory, and it is released during window-list and Accessibility calls.
 */
#include "Windows/AXWindowSystem.h"

#include <cmath>
#include <limits>

#include "Geometry/WindowClassification.h"
#include "WindowList.h"
#include "Windows/ListedWindow.h"

namespace orvane {

using namespace platform;

namespace {

// Accepts only whole, finite values within the range of `Int`, because casting an out-of-range
// double is undefined. For an unsigned 32-bit `Int`, 2.5 and 4294967296 both give nullopt.
template <class Int>
std::optional<Int> integerAt(const PlistValue& row, std::string_view key) {
    const PlistValue* value = row.find(key);
    if (!value) return std::nullopt;
    const auto number = value->number();
    if (!number || !std::isfinite(*number) || std::trunc(*number) != *number) return std::nullopt;
    if (*number < static_cast<double>(std::numeric_limits<Int>::min()) ||
        *number > static_cast<double>(std::numeric_limits<Int>::max()))
        return std::nullopt;
    // The integer form is preferred because a double is exact only up to 2^53; 9007199254740993
    // would come back as 9007199254740992.
    if (auto i = value->integer()) return static_cast<Int>(*i);
    return static_cast<Int>(*number);
}

const std::string* textAt(const PlistValue& row, std::string_view key) {
    const PlistValue* value = row.find(key);
    return value ? value->string() : nullptr;
}

}  // namespace

AXWindowSystem::AXWindowSystem(Platform& platform, WindowServices& services)
    : platform_(platform),
      services_(services),
      presence_(platform.ax, platform.workspace, services.windowSpaces),
      classifier_(platform.ax, services.tabbedBrowsers) {}

bool AXWindowSystem::isAccessibilityTrusted() {
    return platform_.ax.isProcessTrusted();
}

std::vector<WindowRecord> AXWindowSystem::enumerateWindows(
    const std::vector<DisplayInfo>& displays) {
    namespace keys = WindowList;
    // Asked before anything is read, so that a change while reading shows in the next one.
    std::optional<std::uint64_t> generation;
    // Without a generation source nothing is reused or kept, and each call reads everything.
    if (platform_.desktopGeneration) generation = platform_.desktopGeneration->settledGeneration();
    const std::set<std::uint32_t> tracked =
        parkedWindowIDsProvider ? parkedWindowIDsProvider() : std::set<std::uint32_t>{};
    if (generation) {
        std::lock_guard guard(classificationLock_);
        // The tracked set is part of the key because it decides which off-screen windows are
        // looked up and which small windows are let through.
        if (lastEnumeration_ && lastEnumeration_->generation == *generation &&
            lastEnumeration_->displays == displays && lastEnumeration_->tracked == tracked)
            return lastEnumeration_->records;
    }

    const PlistArray onScreenRows = services_.windowList.windowInfo(
        keys::optionOnScreenOnly | keys::optionExcludeDesktopElements, 0);
    // Returns before any remembered state is replaced, so an empty answer does not wipe the
    // full-screen memory.
    if (onScreenRows.empty()) return {};

    std::set<WindowNumber> onScreen;
    std::vector<WindowNumber> normalOnScreen;
    for (const auto& row : onScreenRows) {
        const auto number = integerAt<WindowNumber>(row, keys::number);
        if (!number) continue;
        onScreen.insert(*number);
        if (integerAt<std::int64_t>(row, keys::layer) == 0) normalOnScreen.push_back(*number);
    }
    // One question for all normal windows; if the answer is no, the per-window question further
    // down is skipped.
    const bool fullScreenHint = services_.windowSpaces.anyOnFullScreenSpace(normalOnScreen);

    std::set<WindowNumber> fullScreen;
    std::set<WindowNumber> minimized;
    std::map<WindowNumber, WindowNumber> predecessors;
    std::map<WindowNumber, std::chrono::steady_clock::time_point> leaving;
    std::map<WindowNumber, std::chrono::steady_clock::time_point> leavingBefore;
    {
        std::lock_guard guard(classificationLock_);
        leavingBefore = leavingFullScreenSince_;
    }

    // Points into `onScreenRows` and `allRows`, so neither may change or go away while the records
    // are built.
    std::vector<const PlistValue*> reported;
    reported.reserve(onScreenRows.size());
    for (const auto& row : onScreenRows) reported.push_back(&row);

    std::set<WindowNumber> missing;
    for (auto window : tracked)
        if (!onScreen.count(window)) missing.insert(window);
    // Declared outside the branch because `reported` keeps pointers into it.
    PlistArray allRows;
    if (!missing.empty()) {
        // The full list is read only when a tracked window is off screen. Untracked off-screen
        // windows are not reported.
        allRows = services_.windowList.windowInfo(keys::optionExcludeDesktopElements, 0);
        const auto now = platform_.runtime.clock().uptime();
        for (const auto& row : allRows) {
            const auto number = integerAt<WindowNumber>(row, keys::number);
            if (!number || !missing.count(*number)) continue;
            const auto pid = integerAt<Pid>(row, keys::ownerPID);
            if (!pid) continue;
            const std::string* name = textAt(row, keys::name);
            bool seenFullScreen;
            {
                std::lock_guard guard(classificationLock_);
                seenFullScreen = fullScreenSeen_.count(*number) != 0;
            }
            const auto state = presence_.offScreenState(*number, *pid, name ? *name : std::string(),
                                                        seenFullScreen);
            if (auto* elsewhere = std::get_if<WindowPresence::Elsewhere>(&state)) {
                // When the state does not say whether the window is full screen, the answer of the
                // previous enumeration stands.
                if (elsewhere->fullScreen.value_or(seenFullScreen)) fullScreen.insert(*number);
                reported.push_back(&row);
            } else if (auto* tab = std::get_if<WindowPresence::BackgroundTab>(&state)) {
                // A background tab gets no record of its own; its number is attached below to the
                // record of the selected tab.
                predecessors[tab->selected] = *number;
            } else if (std::holds_alternative<WindowPresence::Minimized>(state)) {
                minimized.insert(*number);
                reported.push_back(&row);
            } else if (std::holds_alternative<WindowPresence::LeftFullScreen>(state)) {
                auto since = leavingBefore.find(*number);
                // The first sighting is carried over and stays recorded after the grace runs out,
                // so the grace cannot restart. With a grace of 2 s, a window first seen leaving at
                // 10 s is still reported at 11.9 s and dropped at 12 s.
                const auto first = since == leavingBefore.end() ? now : since->second;
                leaving[*number] = first;
                if (now - first < leavingFullScreenGrace) {
                    fullScreen.insert(*number);
                    reported.push_back(&row);
                }
            }
        }
    }

    const Pid ownPid = platform_.workspace.ownPid();
    std::map<Pid, RunningApplication> running;
    for (auto& app : platform_.workspace.runningApplications())
        running.emplace(app.pid, std::move(app));

    std::vector<WindowRecord> records;
    records.reserve(reported.size());
    for (const PlistValue* row : reported) {
        const auto listed = ListedWindow::fromRow(*row);
        if (!listed || listed->layer != 0 || listed->pid == ownPid) continue;
        const Rect bounds = listed->bounds;
        // The floor keeps an application's own tiny surfaces out; a window the panes hold
        // stays however narrow the layout made it.
        if ((bounds.width < minimumReportedExtent || bounds.height < minimumReportedExtent) &&
            !tracked.count(listed->id))
            continue;
        // Windows of processes that are not running as regular applications are left out, tracked
        // or not.
        const auto app = running.find(listed->pid);
        if (app == running.end() || app->second.activationPolicy != ActivationPolicy::regular)
            continue;

        const WindowNumber number = listed->id;
        const std::string bundleID =
            app->second.bundleIdentifier.value_or("unknown." + std::to_string(listed->pid));
        const std::string* ownerName = textAt(*row, keys::ownerName);
        const std::string appName =
            ownerName ? *ownerName : app->second.localizedName.value_or(bundleID);
        const std::string* title = textAt(*row, keys::name);

        if (fullScreenHint && onScreen.count(number) &&
            services_.windowSpaces.isOnFullScreenSpace(number))
            fullScreen.insert(number);
        const std::string displayUUID = resolveDisplayUUID(bounds, displays);
        const bool floating =
            WindowClassification::shouldAutoFloat(bundleID, bounds, std::nullopt, {});
        const bool isMinimized = minimized.count(number) != 0;
        // Minimized windows are not classified, so their records carry no kind or owner.
        const auto verdict = isMinimized ? std::nullopt : classify(number, listed->pid);

        WindowRecord record = WindowRecord::make(
            number, listed->pid, bundleID, appName, title ? *title : std::string(), std::nullopt,
            bounds, displayUUID, "1", false, floating,
            verdict ? std::optional(verdict->kind) : std::nullopt,
            verdict ? verdict->owner : std::nullopt, isMinimized, fullScreen.count(number) != 0);
        if (auto predecessor = predecessors.find(number); predecessor != predecessors.end())
            record.nativeTabPredecessor = predecessor->second;
        if (verdict && verdict->isDecoration) record.setDecoration(true);
        records.push_back(std::move(record));
    }

    {
        std::lock_guard guard(classificationLock_);
        // Replaced as a whole, so a window that was not full screen this time is forgotten. The
        // next enumeration reads it as `seenFullScreen`.
        fullScreenSeen_ = fullScreen;
    }
    auto result = WindowClassification::collapseNativeTabGroups(records);
    {
        std::lock_guard guard(classificationLock_);
        // A window leaving full screen is reported by the time it has been doing so: that
        // answer is not kept.
        if (generation && leaving.empty())
            lastEnumeration_ = Enumeration{*generation, displays, tracked, result};
        else
            lastEnumeration_.reset();
        leavingFullScreenSince_ = std::move(leaving);
    }
    return result;
}

// Caches only verdicts actually obtained; missing trust or a failed classification is asked again
// on the next call. The lock is free while classifying, so two threads may classify the same
// window, and the later result stays.
std::optional<WindowClassifier::Verdict> AXWindowSystem::classify(WindowNumber window, Pid pid) {
    {
        std::lock_guard guard(classificationLock_);
        if (auto hit = classificationCache_.find(window); hit != classificationCache_.end())
            return hit->second;
    }
    if (!platform_.ax.isProcessTrusted()) return std::nullopt;
    auto verdict = classifier_.classify(window, pid);
    if (verdict) {
        std::lock_guard guard(classificationLock_);
        classificationCache_[window] = *verdict;
    }
    return verdict;
}

void AXWindowSystem::forgetAllExcept(const std::set<std::uint32_t>& keep) {
    {
        std::lock_guard guard(classificationLock_);
        const std::size_t before = classificationCache_.size();
        for (auto it = classificationCache_.begin(); it != classificationCache_.end();)
            it = keep.count(it->first) ? std::next(it) : classificationCache_.erase(it);
        // What was classified again would read as it did, but a forgotten verdict is read
        // afresh by the next enumeration.
        if (classificationCache_.size() != before) lastEnumeration_.reset();
    }
    // Called after the lock above is released, so it does not nest with the cache locks.
    services_.windowCaches.forgetAllExcept(keep);
}

// Picks the display with the largest overlap, or the nearest one if none overlaps; ties go to the
// earlier display. A window spanning x 900 to 1300 over equally tall displays at 0 to 1000 and
// 1000 to 2000 overlaps them by 100 and 300, so the second wins.
std::string AXWindowSystem::resolveDisplayUUID(const Rect& frame,
                                               const std::vector<DisplayInfo>& displays) {
    if (displays.empty()) return "unknown";
    const DisplayInfo* best = nullptr;
    double bestArea = 0;
    for (const auto& display : displays) {
        const double width =
            std::min(frame.maxX(), display.frame.maxX()) - std::max(frame.x, display.frame.x);
        const double height =
            std::min(frame.maxY(), display.frame.maxY()) - std::max(frame.y, display.frame.y);
        // Both sides are tested, because two negative extents would multiply to a positive area.
        if (!(width > 0 && height > 0)) continue;
        if (!best || width * height > bestArea) {
            best = &display;
            bestArea = width * height;
        }
    }
    if (best) return best->uuid;

    const double cx = frame.midX();
    const double cy = frame.midY();
    // Squared distance from the window's centre to the rectangle, which is enough for comparing.
    // An axis on which the centre lies within the span adds 0: centre (1100, 300) against 0 to
    // 1000 by 0 to 600 gives 100 * 100 + 0 = 10000.
    auto distance = [&](const Rect& r) {
        const double dx = cx < r.x ? r.x - cx : cx > r.maxX() ? cx - r.maxX() : 0;
        const double dy = cy < r.y ? r.y - cy : cy > r.maxY() ? cy - r.maxY() : 0;
        return dx * dx + dy * dy;
    };
    best = &displays.front();
    double bestDistance = distance(best->frame);
    for (const auto& display : displays) {
        const double d = distance(display.frame);
        if (d < bestDistance) {
            best = &display;
            bestDistance = d;
        }
    }
    return best->uuid;
}

}  // namespace orvane
