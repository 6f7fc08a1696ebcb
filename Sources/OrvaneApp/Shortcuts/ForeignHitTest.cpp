/*
 * Finds the accessibility element under a point in another process, once the expected window
 * proves to be in front there. element() makes its cheap refusals first, then frontWindow() walks
 * the window list, and a match is needed before the application is asked. The accessibility and
 * own-window objects are held by reference and must outlive this one.
 */
#include "Shortcuts/ForeignHitTest.h"

#include <limits>

#include "WindowList.h"

namespace orvane {

ForeignHitTest::ForeignHitTest(platform::Accessibility& ax, const OwnWindows& own,
                               WindowListQuery windowList, platform::Pid ownPid)
    : ax_(ax), own_(own), windowList_(std::move(windowList)), ownPid_(ownPid) {}

std::optional<platform::WindowNumber> ForeignHitTest::frontWindow(
    const platform::Point& point) const {
    if (!windowList_) return std::nullopt;
    const auto rows = windowList_(platform::WindowList::optionOnScreenOnly |
                                      platform::WindowList::optionExcludeDesktopElements,
                                  0);
    if (!rows) return std::nullopt;
    for (const platform::PlistValue& row : *rows) {
        if (!row.dict()) return std::nullopt;
        const platform::PlistValue* layer = row.find("kCGWindowLayer");
        if (!layer || !layer->integer() || *layer->integer() != 0) continue;
        // A missing or non-numeric alpha counts as visible. The negated comparison skips NaN as
        // well as 0.
        if (const platform::PlistValue* alpha = row.find("kCGWindowAlpha"))
            if (auto value = alpha->number(); value && !(*value > 0)) continue;
        const platform::PlistValue* bounds = row.find("kCGWindowBounds");
        if (!bounds) continue;
        const auto x = bounds->find("X"), y = bounds->find("Y"), w = bounds->find("Width"),
                   h = bounds->find("Height");
        if (!x || !y || !w || !h || !x->number() || !y->number() || !w->number() || !h->number())
            continue;
        const double left = *x->number(), top = *y->number();
        // Both edges count: a window with X 100 and Width 50 holds x from 100 to 150.
        if (!(left <= point.x && point.x <= left + *w->number() && top <= point.y &&
              point.y <= top + *h->number()))
            continue;
        const platform::PlistValue* number = row.find("kCGWindowNumber");
        // The first window holding the point decides. Going on after an unusable number would name
        // a window that lies behind it.
        if (!number || !number->integer() || *number->integer() < 0 ||
            *number->integer() > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        return static_cast<platform::WindowNumber>(*number->integer());
    }
    return std::nullopt;
}

std::optional<platform::AXElement> ForeignHitTest::element(const platform::Point& point,
                                                           platform::WindowNumber window,
                                                           platform::Pid pid) const {
    if (pid == ownPid_) return std::nullopt;
    if (own_.covers(point)) return std::nullopt;
    // An empty result compares unequal to a window number, so an unreadable list is refused here
    // too.
    if (frontWindow(point) != window) return std::nullopt;
    const platform::AXElement application = ax_.application(pid);
    // Set before the position request, which could otherwise hold the calling thread longer.
    ax_.setMessagingTimeout(application, messagingTimeout);
    platform::AXElement found;
    if (ax_.copyElementAtPosition(application, point, found) != platform::AXError::success)
        return std::nullopt;
    return found;
}

}  // namespace orvane
