/*
 * Resolves a window number to its process and Accessibility element, then focuses, raises, closes
 * or queries that window. The owner and element lookups try the shared caches first and refill
 * them on a miss, and `findWindow` chains both with retries. The actions give up quietly when the
 * process lacks Accessibility trust.
 */
#include "Windows/AXRead.h"
#include "Windows/AXWindowSystem.h"

namespace orvane {

using namespace platform;

std::optional<Pid> AXWindowSystem::ownerPID(WindowNumber window) {
    if (auto cached = services_.windowCaches.owner(window)) return cached;
    // Reached only on a cache miss. A number that is not listed is not remembered, so it costs a
    // scan each time.
    for (const auto& listed : services_.windowList.windows()) {
        if (listed.id != window) continue;
        services_.windowCaches.storeOwner(window, listed.pid);
        return listed.pid;
    }
    return std::nullopt;
}

void AXWindowSystem::rememberOwners(const std::map<WindowNumber, Pid>& owners) {
    services_.windowCaches.mergeOwners(owners);
}

std::optional<AXElement> AXWindowSystem::axWindow(WindowNumber window, Pid pid) {
    auto& ax = platform_.ax;
    if (auto cached = services_.windowCaches.element(window)) {
        // The cached element must still report this number. If it reports another or none, the
        // entry is dropped and the application's windows are read afresh.
        if (AXRead::windowNumber(ax, *cached) == window) return cached;
        services_.windowCaches.removeElement(window);
    }
    const auto windows = AXRead::elements(ax, ax.application(pid), "AXWindows");
    if (!windows) return std::nullopt;
    // One read collects all windows of the application that report a number, so later lookups of
    // its other windows can hit the cache. If two elements report the same number, the later one
    // wins.
    std::map<WindowNumber, AXElement> fresh;
    for (const auto& element : *windows)
        if (auto number = AXRead::windowNumber(ax, element))
            fresh.insert_or_assign(*number, element);
    services_.windowCaches.mergeElements(fresh);
    auto it = fresh.find(window);
    if (it == fresh.end()) return std::nullopt;
    return it->second;
}

std::optional<AXWindowSystem::Found> AXWindowSystem::findWindow(WindowNumber window, int tries) {
    for (int attempt = 0; attempt < tries; ++attempt) {
        // Sleeps between attempts only: three tries mean at most two sleeps, and one try never
        // sleeps. An unknown owner uses up an attempt too.
        if (attempt > 0) platform_.runtime.sleepFor(retryInterval);
        const auto pid = ownerPID(window);
        if (!pid) continue;
        if (auto element = axWindow(window, *pid)) return Found{*pid, *element};
    }
    return std::nullopt;
}

void AXWindowSystem::focus(std::uint32_t windowID) {
    auto& ax = platform_.ax;
    if (!ax.isProcessTrusted()) return;
    auto found = findWindow(windowID, focusTries);
    if (found) {
        ax.setAttribute(found->element, "AXMain", AXValue(true));
        ax.performAction(found->element, "AXRaise");
    }
    // The application is unhidden and activated even when no element was found.
    if (auto pid = ownerPID(windowID)) {
        if (auto app = platform_.workspace.runningApplication(*pid)) {
            if (app->isHidden) platform_.workspace.unhide(*pid);
            platform_.workspace.activate(*pid);
        }
    }
    // A second round of tries, now that the application has been activated; it is skipped if the
    // first round succeeded.
    if (!found) found = findWindow(windowID, focusTries);
    // Raised again for a window found earlier, so that a raise also follows the activation.
    if (found) ax.performAction(found->element, "AXRaise");
}

void AXWindowSystem::raise(std::uint32_t windowID) {
    if (!platform_.ax.isProcessTrusted()) return;
    if (auto found = findWindow(windowID, raiseTries))
        platform_.ax.performAction(found->element, "AXRaise");
}

void AXWindowSystem::close(std::uint32_t windowID) {
    auto& ax = platform_.ax;
    if (!ax.isProcessTrusted()) return;
    const auto found = findWindow(windowID, closeTries);
    if (!found) return;
    if (auto button = AXRead::element(ax, found->element, "AXCloseButton"))
        ax.performAction(*button, "AXPress");
}

// False also covers missing trust and a window that is not found, so it does not prove the window
// is open.
bool AXWindowSystem::isMinimized(std::uint32_t windowID) {
    auto& ax = platform_.ax;
    if (!ax.isProcessTrusted()) return false;
    const auto found = findWindow(windowID, isMinimizedTries);
    return found && AXRead::isTrue(ax, found->element, "AXMinimized");
}

bool AXWindowSystem::isNativeFullScreen(std::uint32_t windowID) {
    if (!platform_.ax.isProcessTrusted()) return false;
    // Needs only the owner, so no element is looked up here and no retry sleep happens.
    const auto pid = ownerPID(windowID);
    return pid && presence_.isNativeFullScreen(windowID, *pid);
}

std::optional<WindowNumber> AXWindowSystem::focusedWindowID(Pid pid) {
    auto& ax = platform_.ax;
    if (!ax.isProcessTrusted()) return std::nullopt;
    const auto focused = AXRead::element(ax, ax.application(pid), "AXFocusedWindow");
    if (!focused) return std::nullopt;
    const auto number = AXRead::windowNumber(ax, *focused);
    // Zero counts as no window, so callers never receive it as a number.
    if (!number || *number == 0) return std::nullopt;
    return number;
}

}  // namespace orvane
