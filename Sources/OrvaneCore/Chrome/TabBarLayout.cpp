/*
 * Works out the geometry and texts of a tab bar without drawing anything. The main computation
 * counts minimized tabs, derives the shared width of the others, sums the widths into edges, and
 * then places tabs, scroll offset and buttons from those edges. The same edges serve drag and
 * drop, which maps a position to an insertion index and an index back to a position. Panel frames
 * are also converted here from top-down to bottom-up coordinates.
 */
#include "Chrome/TabBarLayout.h"

#include <algorithm>
#include <cmath>

#include "Support/UnicodeText.h"

namespace orvane {

double TabBarLayout::regularWidth(double stripWidth, std::size_t tabs, std::size_t minimized) {
    // At least one regular tab is assumed, so a bar with only minimized tabs does not divide by
    // zero.
    const double others =
        std::max<double>(static_cast<double>(tabs) - static_cast<double>(minimized), 1);
    const double width =
        std::floor((stripWidth - minimizedTabWidth * static_cast<double>(minimized)) / others);
    // The lower limit can make the tabs wider than the strip together, which is when the bar
    // scrolls; the upper limit can leave part of it empty.
    return std::clamp(width, minTabWidth, maxTabWidth);
}

std::string TabBarLayout::label(const WindowRecord* record, uint32_t windowID) {
    // A window missing from the table still gets a label, from its ID alone.
    if (!record) return "Window " + std::to_string(windowID);
    std::string title = UnicodeText::trimmingWhitespace(record->title);
    // A title that is blank or equal to the app name adds nothing, so the app name stands alone.
    if (title.empty() || title == record->appName) return record->appName;
    return record->appName + " \u2014 " + title;
}

std::string TabBarLayout::changeTitle(const WindowRecord* record, uint32_t windowID) {
    std::string text = label(record, windowID);
    if (record && record->isMinimized()) text += " (minimized)";
    return text;
}

// Titles follow the order of the bar's window IDs, one for each, including windows without a
// record.
std::vector<std::string> TabBarLayout::changeTitles(const TabBarSpec& bar,
                                                    const WindowTable& windows) {
    std::vector<std::string> titles;
    titles.reserve(bar.windowIDs.size());
    for (uint32_t id : bar.windowIDs) titles.push_back(changeTitle(windows.record(id), id));
    return titles;
}

TabBarLayout TabBarLayout::compute(const TabBarSpec& bar, const WindowTable& windows, double width,
                                   double height, double savedScrollOffset) {
    TabBarLayout layout;
    layout.width = width;
    layout.height = height;
    layout.cornerRadius = bar.autoHide ? 0 : 17;
    // The strip is what remains between a button area at each end.
    layout.strip = {buttonAreaWidth, 0, width - 2 * buttonAreaWidth, height};
    const double S = layout.strip.width, h = height;
    const std::size_t n = bar.windowIDs.size();

    std::size_t minimized = 0;
    for (uint32_t id : bar.windowIDs) {
        const WindowRecord* record = windows.record(id);
        // A window without a record counts as regular here, in the edges and in the tabs below;
        // the three must agree or the widths would not add up.
        if (record && record->isMinimized()) ++minimized;
    }
    layout.regularTabWidth = regularWidth(S, n, minimized);

    // Running sums with one more entry than there are tabs: tab i spans edges i to i + 1. Two tabs
    // 100 wide give 0, 100, 200.
    layout.edges.reserve(n + 1);
    layout.edges.push_back(0);
    for (uint32_t id : bar.windowIDs) {
        const WindowRecord* record = windows.record(id);
        const bool isMin = record && record->isMinimized();
        layout.edges.push_back(layout.edges.back() +
                               (isMin ? minimizedTabWidth : layout.regularTabWidth));
    }
    // Never narrower than the strip, so a few tabs still leave a document that fills it.
    const double D = std::max(layout.edges.back(), S);
    layout.documentWidth = D;
    layout.leftExtension = {-extensionWidth, 0, extensionWidth, h};
    layout.rightExtension = {D, 0, extensionWidth, h};

    for (std::size_t i = 0; i < n; ++i) {
        const uint32_t id = bar.windowIDs[i];
        const WindowRecord* record = windows.record(id);
        Tab tab;
        tab.windowID = id;
        tab.index = static_cast<int64_t>(i);
        tab.label = label(record, id);
        tab.isActive = static_cast<int64_t>(i) == bar.activeIndex;
        tab.isMinimized = record && record->isMinimized();
        const double x = layout.edges[i], w = layout.edges[i + 1] - layout.edges[i];
        // The tab's frame is in document coordinates; the button, separator, icon, dot and title
        // rectangles are relative to the tab.
        tab.frame = {x, 0, w, h};
        // Starting 21 before the right edge and 16 wide, the button leaves a margin of 5.
        tab.closeButton = {w - 21, std::round((h - 16) * 0.5), 16, 16};
        // The last tab has no separator after it.
        if (i + 1 < n) tab.separator = Rect{w - 0.5, 0, 0.5, h};
        if (tab.isMinimized) {
            tab.icon = Rect{std::round((w - 16) * 0.5), std::round((h - 16) * 0.5), 16, 16};
            tab.dot = Rect{(w - 4) * 0.5, 2, 4, 4};
            tab.toolTip = tab.label + " \u2014 minimized";
        } else {
            double textStart = 8;
            if (record) {
                tab.icon = Rect{7, std::round((h - 14) * 0.5), 14, 14};
                // The title moves right to clear the icon, which covers 7 to 21; without a record
                // there is no icon and it starts at 8.
                textStart = 25;
            }
            // In a tab 160 wide with an icon, the title runs from 25 for 113 and ends at 138, just
            // before the close button at 139. The floor of 20 keeps the width positive in narrow
            // tabs.
            tab.title =
                Rect{textStart, std::round((h - 14) * 0.5), std::max(w - textStart - 22, 20.0), 14};
        }
        layout.tabs.push_back(std::move(tab));
    }

    const double maxOffset = std::max(D - S, 0.0);
    // The finite test comes first because std::clamp would return a NaN unchanged. An offset saved
    // when there were more tabs is pulled back to the present end.
    layout.scrollOffset =
        std::clamp(std::isfinite(savedScrollOffset) ? savedScrollOffset : 0.0, 0.0, maxOffset);

    // Without a valid active tab the new-tab button and its plate stay unset.
    if (bar.activeIndex >= 0 && bar.activeIndex < static_cast<int64_t>(n)) {
        layout.newTabButton = Rect{width - buttonAreaWidth, 0, buttonAreaWidth, height};
        layout.newTabPlate = Rect{13, std::round((height - 20) * 0.5), 20, 20};
    }
    layout.closeGroupButton = {0, 0, buttonAreaWidth, height};
    layout.closeGroupPlate = {11, std::round((height - 20) * 0.5), 20, 20};
    // With fewer than two tabs, closing the group amounts to closing one window, and the title
    // says so.
    layout.closeGroupTitle = n < 2 ? "Close Window" : "Close Group";
    if (!bar.autoHide) layout.hairline = Rect{0, 0, width, 0.5};
    return layout;
}

Rect TabBarLayout::barPanelFrame(const TabBarSpec& bar, double mainHeight) {
    const Rect& f = bar.frame;
    // Flips y: a bar at y 0 and 28 high on a main height of 900 has its bottom edge at 872. The
    // panel is inset by 1 at the left and right, and loses 1 at the top because the bottom edge is
    // kept.
    return {f.x + 1, mainHeight - (f.y + f.height), std::max(f.width - 2, 158.0),
            std::max(f.height - 1, 26.0)};
}

Rect TabBarLayout::trayFrame(const TabBarSpec& bar, double mainHeight) {
    const Rect& f = bar.containerFrame;
    // The same flip without the inset. The size floors extend the tray right and upward, as its
    // origin is fixed first.
    return {f.x, mainHeight - (f.y + f.height), std::max(f.width, 160.0), std::max(f.height, 60.0)};
}

bool TabBarLayout::same(const Rect& a, const Rect& b) {
    // Differences under half a unit count as equal. This is not transitive, so a slow drift can
    // pass one small step at a time.
    return std::abs(a.x - b.x) < 0.5 && std::abs(a.y - b.y) < 0.5 &&
           std::abs(a.width - b.width) < 0.5 && std::abs(a.height - b.height) < 0.5;
}

int64_t TabBarLayout::insertIndex(const std::vector<double>& edges, double relX, int64_t count) {
    if (edges.size() < 2) return 0;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        // The first tab whose midpoint lies right of the position wins. With edges 0, 100, 200,
        // position 40 gives 0, 60 gives 1, and 160 falls through to 2, the end.
        if (relX < (edges[i] + edges[i + 1]) * 0.5) return static_cast<int64_t>(i);
    }
    return std::min(static_cast<int64_t>(edges.size() - 1), count);
}

double TabBarLayout::slotX(const std::vector<double>& edges, int64_t index) {
    if (edges.empty()) return 0;
    const int64_t last = static_cast<int64_t>(edges.size()) - 1;
    // Out-of-range indices snap to the nearest edge. The last edge is the slot after the final
    // tab, matching the largest index the search above can give.
    return edges[static_cast<std::size_t>(std::clamp<int64_t>(index, 0, last))];
}

}  // namespace orvane
