/*
 * Finds the window that shows a native tab by looking for the tab's title in each candidate's tab
 * group, through Accessibility reads alone.
 */
#include "Windows/NativeTabGroups.h"

#include <algorithm>

#include "Windows/AXRead.h"

namespace orvane {

using namespace platform;

std::optional<WindowNumber> NativeTabGroups::selectedTab(Accessibility& ax,
                                                         const std::string& title,
                                                         const std::vector<AXElement>& windows) {
    if (title.empty() || windows.empty()) return std::nullopt;
    for (const auto& window : windows) {
        const auto titles = tabTitles(ax, window);
        if (titles.size() < 2 || std::find(titles.begin(), titles.end(), title) == titles.end())
            continue;
        // A match whose window number cannot be read does not end the search, as a later window
        // may list the same title.
        if (auto number = AXRead::windowNumber(ax, window)) return number;
    }
    return std::nullopt;
}

std::vector<std::string> NativeTabGroups::tabTitles(Accessibility& ax, const AXElement& window) {
    for (const auto& child : AXRead::children(ax, window)) {
        if (AXRead::text(ax, child, "AXRole") != "AXTabGroup") continue;
        std::vector<std::string> titles;
        for (const auto& tab : AXRead::children(ax, child))
            if (auto tabTitle = AXRead::text(ax, tab, "AXTitle"))
                titles.push_back(std::move(*tabTitle));
        // Only the first tab group among the window's direct children is read, even when it yields
        // no titles.
        return titles;
    }
    return {};
}

}  // namespace orvane
