/*
 * Turns a state into cards, tiles and sections for its displays. For each display, layout first
 * gathers the windows outside the tiled trees, then divides the canvas between tiledCards, which
 * scales the computed pane frames down, and looseCards, which sets documents, the floating group
 * and pop-ups side by side. Sections are collected through an output vector handed down from
 * layout to section, while cards travel back as return values. Window records are passed around as
 * pointers into the state, but the finished cards hold window numbers and frames, so the result
 * does not depend on the state's lifetime.
 */
#include "Overview/OverviewLayout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "Geometry/PaneLayoutEngine.h"
#include "Reducer/StateReducer.h"

namespace orvane {

namespace {

// The count must be at least 1, because std::clamp is undefined when its upper bound lies below
// the lower one; both callers turn away empty leaves first. A stale index of 5 among 3 windows
// becomes 2.
int64_t clampedIndex(int64_t index, std::size_t count) {
    return std::clamp<int64_t>(index, 0, static_cast<int64_t>(count) - 1);
}

double aspectOf(const Rect& rect) {
    return rect.width / std::max(rect.height, 1.0);
}

}  // namespace

std::vector<OverviewDisplay> OverviewLayout::layout(const OrvaneState& state) {
    std::vector<OverviewDisplay> result;
    if (state.displays.empty()) return result;
    // Without shown layouts the table is empty, and each display falls through to the loose branch
    // below, so its free windows still get cards.
    const DisplayLayouts shown = state.shownLayouts().value_or(DisplayLayouts{});
    // Windows in this set are left out of the loose lists, which keeps a tiled window from also
    // getting a loose card.
    const std::set<uint32_t> tracked = StateReducer::tiledTrackedWindowIDs(state, true);
    result.reserve(state.displays.size());

    for (const DisplayInfo& display : state.displays) {
        const Rect& vf = display.visibleFrame;
        const Rect canvas{vf.x + margin, vf.y + stripHeight, std::max(vf.width - 2 * margin, 1.0),
                          std::max(vf.height - stripHeight - margin, 1.0)};

        // The table runs in ascending window number, the order the loose cards take.
        LooseWindows loose;
        const std::string& shownWorkspace = state.shownWorkspaceID(display.uuid);
        for (const auto& [id, window] : state.windows) {
            if (window.displayUUID != display.uuid || tracked.contains(id)) continue;
            // A pinned window passes whatever its workspace; others must belong to the one this
            // display shows.
            if (!window.pinnedAllWorkspaces && window.workspaceID != shownWorkspace) continue;
            // Decorations and windows of other kinds land in neither list and so get no card of
            // their own from here.
            if (window.kind == WindowKind::document)
                loose.floating.push_back(&window);
            else if (window.kind == WindowKind::transient && !window.isDecoration())
                loose.popups.push_back(&window);
        }

        const auto entry = shown.find(display.uuid);
        const DisplayLayout* layout = entry == shown.end() ? nullptr : &entry->second;
        // Has to be filled before loose.empty() is asked below, or a display whose one loose item
        // is the floating group would reserve no band for it.
        if (layout) loose.floatingGroup = floatingGroup(*layout, display, state.windows);

        OverviewDisplay out{display.uuid, display.frame, canvas, {}, {}};
        if (layout && layout->mode == DisplayMode::tiled && layout->rootPane) {
            if (loose.empty()) {
                out.cards = tiledCards(*layout->rootPane, display, canvas);
            } else {
                // A canvas 1000 high gives a band of 220: the panes get 1000 - 220 - 22 = 758, and
                // the band starts at 780, one card spacing below them.
                const double band = canvas.height * looseBandShare;
                out.cards = tiledCards(
                    *layout->rootPane, display,
                    Rect{canvas.x, canvas.y, canvas.width, canvas.height - band - cardSpacing});
                std::vector<OverviewCard> looseOnes = looseCards(
                    loose, Rect{canvas.x, canvas.y + canvas.height - band, canvas.width, band},
                    out.sections);
                out.cards.insert(out.cards.end(), std::make_move_iterator(looseOnes.begin()),
                                 std::make_move_iterator(looseOnes.end()));
            }
        } else {
            // Reached without a layout, in a mode other than tiled, or with no root pane; the
            // loose windows then take the full canvas.
            out.cards = looseCards(loose, canvas, out.sections);
        }
        result.push_back(std::move(out));
    }
    return result;
}

std::optional<OverviewLayout::FloatingGroup> OverviewLayout::floatingGroup(
    const DisplayLayout& layout, const DisplayInfo& display, const WindowTable& windows) {
    const PaneLeaf* leaf = layout.floatingPane ? layout.floatingPane->leafIfAny() : nullptr;
    if (!leaf || leaf->windowIDs.empty()) return std::nullopt;
    const int64_t index = clampedIndex(leaf->activeIndex, leaf->windowIDs.size());
    const uint32_t active = leaf->windowIDs[static_cast<std::size_t>(index)];
    const Rect container = PaneLayoutEngine::floatingRect(display.visibleFrame, layout);
    const double containerAspect =
        container.height < 1 ? container.width : container.width / container.height;
    // The active window lends its shape to the tiles of the whole group; if the table has no
    // record of it, the container's shape stands in.
    const WindowRecord* record = windows.record(active);
    const double windowAspect = aspectOf(record ? record->frame : container);
    return FloatingGroup{leaf->id, leaf->windowIDs, index, containerAspect, windowAspect};
}

std::vector<OverviewCard> OverviewLayout::tiledCards(const PaneNode& root,
                                                     const DisplayInfo& display,
                                                     const Rect& canvas) {
    std::vector<OverviewCard> cards;
    const Rect& vf = display.visibleFrame;
    // A visible frame without area would scale the display without bound.
    if (!(vf.width > 0) || !(vf.height > 0)) return cards;
    const ResolvedPaneLayout resolved =
        PaneLayoutEngine::computeLayout(root, vf, tabBarHeight, containerInset, gap, std::nullopt,
                                        std::nullopt, std::nullopt, tabBarFromTabs);
    // Keys and values point into resolved, which must stay alive and unchanged while the map is
    // used.
    std::map<std::string_view, const Rect*> bars;
    for (const TabBarSpec& bar : resolved.tabBars) bars.emplace(bar.paneID, &bar.containerFrame);

    // The smaller ratio fits the whole display in. A 1920 x 1080 visible frame has a canvas of
    // 1808 x 932, so the scale is min(0.863, 0.942) = 0.863, and about 75.6 is left free on the
    // left and right.
    const double scale = std::min(canvas.height / vf.height, canvas.width / vf.width);
    const double ox = canvas.x + (canvas.width - vf.width * scale) * 0.5;
    const double oy = canvas.y + (canvas.height - vf.height * scale) * 0.5;
    const double inset = cardSpacing / 2;

    // The lambda receives itself as an argument because it cannot name itself. Visiting the first
    // node before the second fixes the order of the cards.
    auto visit = [&](auto& self, const PaneNode& node) -> void {
        if (const PaneSplit* split = node.splitIfAny()) {
            self(self, split->firstNode());
            self(self, split->secondNode());
            return;
        }
        const PaneLeaf& leaf = node.asLeaf();
        if (leaf.windowIDs.empty()) return;
        const int64_t index = clampedIndex(leaf.activeIndex, leaf.windowIDs.size());
        const uint32_t active = leaf.windowIDs[static_cast<std::size_t>(index)];
        const auto shownFrame = resolved.visibleWindowFrames.find(active);
        const Rect* source = nullptr;
        // A pane with a tab bar is drawn from the bar's container frame, others from the frame of
        // their active window. A pane with neither has no place on the display and is skipped.
        if (auto bar = bars.find(leaf.id); bar != bars.end())
            source = bar->second;
        else if (shownFrame != resolved.visibleWindowFrames.end())
            source = &shownFrame->second;
        if (!source) return;
        const Rect& r = *source;
        // Coordinates are taken relative to the visible frame before scaling, since a display need
        // not start at 0, 0. The inset takes 11 off each side, so cards of touching panes end up
        // 22 apart.
        const Rect frame{ox + scale * (r.x - vf.x) + inset, oy + scale * (r.y - vf.y) + inset,
                         std::max(scale * r.width - cardSpacing, 1.0),
                         std::max(scale * r.height - cardSpacing, 1.0)};
        // The tiles picture windows, so the window's own frame is preferred even where the card
        // took its shape from the container.
        const double aspect = shownFrame != resolved.visibleWindowFrames.end()
                                  ? aspectOf(shownFrame->second)
                                  : aspectOf(r);
        cards.push_back(OverviewCard{leaf.id, leaf.windowIDs, index, frame,
                                     explodedTiles(leaf.windowIDs, aspect, frame)});
    };
    visit(visit, root);
    return cards;
}

std::vector<OverviewCard> OverviewLayout::looseCards(const LooseWindows& loose, const Rect& rect,
                                                     std::vector<OverviewSection>& sections) {
    enum class Part { group, floating, popups };
    struct Column {
        Part part;
        double weight;
    };
    // The order of these blocks is the order of the columns from left to right. A column is added
    // just when it has something to show, which also keeps the sum of the weights above 0.
    std::vector<Column> columns;
    if (!loose.floating.empty())
        columns.push_back({Part::floating, static_cast<double>(loose.floating.size())});
    if (loose.floatingGroup)
        columns.push_back(
            {Part::group, static_cast<double>(loose.floatingGroup->windowIDs.size())});
    if (!loose.popups.empty())
        columns.push_back({Part::popups, static_cast<double>(loose.popups.size())});
    std::vector<OverviewCard> cards;
    if (columns.empty()) return cards;

    const double minimumShare = columns.size() >= 2 ? minimumColumnShare : 1.0;
    double weights = 0;
    for (const Column& column : columns) weights += column.weight;
    std::vector<double> shares;
    double shareSum = 0;
    // Widths follow the window counts, with a floor, and are then scaled back to fit. With 9
    // documents and 1 pop-up the shares 0.9 and 0.1 become 0.9 and 0.25, summing to 1.15; of 1000
    // points they get about 783 and 217. The floor applies before this scaling, so a final share
    // can be below a quarter.
    for (const Column& column : columns) {
        shares.push_back(std::max(column.weight / weights, minimumShare));
        shareSum += shares.back();
    }
    const double spread = rect.width - cardSpacing * static_cast<double>(columns.size() - 1);

    double x = rect.x;
    for (std::size_t j = 0; j < columns.size(); ++j) {
        const Rect column{x, rect.y, spread * shares[j] / shareSum, rect.height};
        x = column.maxX() + cardSpacing;
        std::vector<OverviewCard> made;
        switch (columns[j].part) {
            case Part::floating:
                // Free documents get no header and add no section, unlike the other two parts.
                made = gridCards(loose.floating, column);
                break;
            case Part::group:
                made = section(floatingSectionTitle, column, sections, [&](const Rect& inner) {
                    return std::vector<OverviewCard>{groupCard(*loose.floatingGroup, inner)};
                });
                break;
            case Part::popups:
                made = section(popupSectionTitle, column, sections,
                               [&](const Rect& inner) { return gridCards(loose.popups, inner); });
                break;
        }
        cards.insert(cards.end(), std::make_move_iterator(made.begin()),
                     std::make_move_iterator(made.end()));
    }
    return cards;
}

std::vector<OverviewCard> OverviewLayout::section(
    std::string_view title, const Rect& rect, std::vector<OverviewSection>& sections,
    const std::function<std::vector<OverviewCard>(const Rect&)>& cards) {
    const Rect inner{rect.x, rect.y + sectionHeaderHeight, rect.width,
                     std::max(rect.height - sectionHeaderHeight, 1.0)};
    // The callback runs once, before this function returns, so callers may capture their locals by
    // reference.
    std::vector<OverviewCard> made = cards(inner);
    double minX = rect.x, minY = inner.y, maxX = rect.maxX(), maxY = inner.maxY();
    // The grid may leave free space around the cards, so the section is drawn around what was
    // placed, with the header directly above the topmost card: cards from y 100 to 200 give a
    // section from 74, 126 high. Without cards it keeps the bounds of the area offered.
    if (!made.empty()) {
        minX = minY = INFINITY;
        maxX = maxY = -INFINITY;
        for (const OverviewCard& card : made) {
            minX = std::min(minX, card.frame.x);
            minY = std::min(minY, card.frame.y);
            maxX = std::max(maxX, card.frame.maxX());
            maxY = std::max(maxY, card.frame.maxY());
        }
    }
    sections.push_back(OverviewSection{
        std::string(title),
        Rect{minX, minY - sectionHeaderHeight, maxX - minX, maxY - minY + sectionHeaderHeight}});
    return made;
}

OverviewCard OverviewLayout::groupCard(const FloatingGroup& group, const Rect& rect) {
    // A grid of one item yields the largest centred rectangle of the container's shape: aspect 2
    // in 400 x 100 gives 200 x 100, set in by 100. Spacing plays no part with a single cell.
    const std::vector<Rect> placed = grid({group.containerAspect}, rect, 0);
    const Rect frame = placed.empty() ? rect : placed.front();
    return OverviewCard{group.paneID, group.windowIDs, group.activeIndex, frame,
                        explodedTiles(group.windowIDs, group.windowAspect, frame)};
}

}  // namespace orvane
