/*
 * Judges a window from Accessibility attributes. classify first looks for the window number among
 * the application's own windows, where isDocument splits documents from transient windows,
 * isBrowserPopup turns some documents into transient ones and isDecoration marks some of the
 * transient ones. Only a number not found there is looked up among those windows' children. What
 * is learned about a process goes into the shared TabbedBrowsers and affects how its windows
 * without tabs are judged later.
 */
#include "Windows/WindowClassifier.h"

#include <algorithm>
#include <deque>

#include "Windows/AXRead.h"

namespace orvane {

using namespace platform;

namespace {

// These two errors say that the attribute is absent, which is an answer; other failures leave the
// question open.
bool isMissing(AXError error) {
    return error == AXError::noValue || error == AXError::attributeUnsupported;
}

// Rectangles that merely touch do not overlap: for x from 0 to 10 and from 10 to 20 the shared
// width is 10 - 10 = 0.
bool overlaps(const Rect& a, const Rect& b) {
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.x, b.x);
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.y, b.y);
    return width > 0 && height > 0;
}

}  // namespace

WindowShape WindowShape::of(Accessibility& ax, const AXElement& element) {
    WindowShape shape;
    std::deque<std::pair<AXElement, int>> queue{{element, 0}};
    int visited = 0;
    // Running into the visit limit leaves a flag false, so false means not found rather than
    // proven absent.
    while (!queue.empty() && visited < maximumVisited && !(shape.hasTabGroup && shape.hasWebArea)) {
        const auto [current, depth] = queue.front();
        queue.pop_front();
        ++visited;
        const auto role = AXRead::text(ax, current, "AXRole");
        if (role == "AXWebArea") {
            shape.hasWebArea = true;
            // A page's subtree can be far larger than the window's own controls and would use up
            // the visit limit.
            continue;
        }
        if (role == "AXTabGroup") shape.hasTabGroup = true;
        // Elements at depth 14 are still examined, but their children are not queued.
        if (depth < maximumDepth)
            for (const auto& child : AXRead::children(ax, current))
                queue.emplace_back(child, depth + 1);
    }
    return shape;
}

WindowClassifier::WindowClassifier(Accessibility& ax, TabbedBrowsers& tabbedBrowsers)
    : ax_(ax), tabbedBrowsers_(tabbedBrowsers) {}

std::optional<WindowClassifier::Verdict> WindowClassifier::classify(WindowNumber window, Pid pid) {
    const auto app = ax_.application(pid);
    // Set before the window list is read, so that an unresponsive application cannot hold up that
    // read for long.
    ax_.setMessagingTimeout(app, messagingTimeout);
    const auto windows = AXRead::elements(ax_, app, "AXWindows");
    if (!windows) return std::nullopt;
    // An unreadable number becomes 0, which is also what `owner` holds when the parent's number
    // cannot be read.
    auto numberOf = [&](const AXElement& element) {
        return AXRead::windowNumber(ax_, element).value_or(0);
    };

    for (const auto& element : *windows) {
        if (numberOf(element) != window) continue;
        const auto document = isDocument(element);
        if (!document) return std::nullopt;
        if (*document)
            return Verdict{isBrowserPopup(element, pid, *windows) ? WindowKind::transient
                                                                  : WindowKind::document,
                           std::nullopt, false};
        return Verdict{WindowKind::transient, std::nullopt, isDecoration(element, *windows)};
    }
    // Only direct children are compared, and the first parent that has the number becomes the
    // owner.
    for (const auto& parent : *windows) {
        const auto children = AXRead::children(ax_, parent);
        const bool found =
            std::any_of(children.begin(), children.end(),
                        [&](const AXElement& child) { return numberOf(child) == window; });
        if (found) return Verdict{WindowKind::transient, numberOf(parent), false};
    }
    return std::nullopt;
}

std::optional<bool> WindowClassifier::isDocument(const AXElement& window) {
    AXValue value;
    // A definite no ends the checks with false, while a read that fails otherwise gives none, so a
    // passing failure is not taken for a verdict.
    if (auto error = ax_.copyAttribute(window, "AXSubrole", value); error != AXError::success) {
        if (isMissing(error)) return false;
        return std::nullopt;
    }
    const auto* subrole = axString(value);
    if (!subrole || *subrole != "AXStandardWindow") return false;

    // A missing AXModal counts as not modal, whereas a missing subrole or close button rules the
    // window out.
    if (auto error = ax_.copyAttribute(window, "AXModal", value); error == AXError::success) {
        if (axBool(value) == true) return false;
    } else if (!isMissing(error)) {
        return std::nullopt;
    }

    if (auto error = ax_.copyAttribute(window, "AXCloseButton", value); error != AXError::success) {
        if (isMissing(error)) return false;
        return std::nullopt;
    }
    if (!axElement(value)) return false;

    bool settable = false;
    if (auto error = ax_.isAttributeSettable(window, "AXSize", settable);
        error != AXError::success) {
        if (error == AXError::attributeUnsupported) return false;
        return std::nullopt;
    }
    return settable;
}

bool WindowClassifier::isBrowserPopup(const AXElement& window, Pid pid,
                                      const std::vector<AXElement>& siblings) {
    // Tested before the subtree walk, so a full-screen window is neither a popup nor a reason to
    // register its process.
    if (AXRead::isTrue(ax_, window, "AXFullScreen")) return false;
    const auto shape = WindowShape::of(ax_, window);
    if (shape.hasTabGroup) {
        // Both signs are needed, since a tab group alone also appears in windows with native tabs.
        if (shape.hasWebArea) tabbedBrowsers_.insert(pid);
        return false;
    }
    if (!tabbedBrowsers_.contains(pid)) {
        // For a process not yet registered the other windows decide, so the verdict does not
        // depend on which window is classified first. Each sibling can cost a walk of up to 600
        // elements, which registration spares later calls.
        const bool tabbedSibling =
            std::any_of(siblings.begin(), siblings.end(), [&](const AXElement& sibling) {
                if (sibling == window) return false;
                const auto siblingShape = WindowShape::of(ax_, sibling);
                return siblingShape.hasTabGroup && siblingShape.hasWebArea;
            });
        if (!tabbedSibling) return false;
    }
    tabbedBrowsers_.insert(pid);
    return true;
}

bool WindowClassifier::isDecoration(const AXElement& window,
                                    const std::vector<AXElement>& siblings) {
    if (auto title = AXRead::text(ax_, window, "AXTitle"); title && !title->empty()) return false;
    if (AXRead::element(ax_, window, "AXCloseButton")) return false;
    // A readable role other than AXWindow settles the matter whatever the size; an unreadable one
    // falls through to the next tests.
    if (auto role = AXRead::text(ax_, window, "AXRole"); role && *role != "AXWindow") return true;
    if (AXRead::text(ax_, window, "AXSubrole") == "AXUnknown") return true;
    const auto frame = AXRead::frame(ax_, window);
    // The longer side decides: 120 by 30 passes, 121 by 10 does not.
    if (!frame || std::max(frame->width, frame->height) > decorationMaximumExtent) return false;
    for (const auto& sibling : siblings) {
        if (sibling == window) continue;
        if (AXRead::text(ax_, sibling, "AXSubrole") != "AXStandardWindow") continue;
        const auto siblingFrame = AXRead::frame(ax_, sibling);
        if (!siblingFrame) continue;
        // Grown by 48 on every side: a sibling at x 100 with width 200 reaches from 52 to 348, so
        // a surface starting at x 347 can overlap and one starting at 348 cannot.
        const Rect reach{siblingFrame->x - decorationReach, siblingFrame->y - decorationReach,
                         siblingFrame->width + 2 * decorationReach,
                         siblingFrame->height + 2 * decorationReach};
        if (overlaps(reach, *frame)) return true;
    }
    return false;
}

}  // namespace orvane
