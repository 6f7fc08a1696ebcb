/*
 * Gives a tab drag its visuals: a ghost under the pointer, a caret in a tab bar, a highlight over
 * a pane or display, and a compass of drop zones. The panels are made on first use and kept for
 * later drags. beginDragGhost shows the ghost, each moveDragGhost resolves the pointer to a drop
 * slot and shows the feedback for that kind of slot, and endDragVisuals takes everything down.
 * Slots are resolved from the bars, scroll offsets and slot edges the manager holds, so they must
 * describe what is on screen.
 */
#include <algorithm>

#include "Geometry/TabDropGeometry.h"
#include "Overlays/TextLabel.h"
#include "TabBars/ClickThroughPanel.h"
#include "TabBars/ContainerTrayView.h"
#include "TabBars/DropCompassTilesView.h"
#include "TabBars/ImageView.h"
#include "TabBars/TabBarOverlayManager.h"
#include "ViewWindowContent.h"

namespace orvane {

namespace {

// The ghost rides above everything; the compass sits above the caret and the highlight.
constexpr std::int32_t ghostLevel = 101;
constexpr std::int32_t compassLevel = 26;
constexpr std::int32_t feedbackLevel = 25;
constexpr double ghostWidth = 152, ghostHeight = 24;
constexpr double compassMargin = 10;
const ui::Color systemBlue{0.0, 0.478, 1.0, 1};

// Smallest rectangle around all tiles, or null when there are none. Tiles spanning x 0 to 40 and
// 44 to 84 give x 0 and width 84, the gap included.
std::optional<Rect> boundingBox(const std::vector<TabDropGeometry::CompassTile>& tiles) {
    if (tiles.empty()) return std::nullopt;
    double minX = tiles[0].rect.x, minY = tiles[0].rect.y;
    double maxX = tiles[0].rect.maxX(), maxY = tiles[0].rect.maxY();
    for (const auto& tile : tiles) {
        minX = std::min(minX, tile.rect.x);
        minY = std::min(minY, tile.rect.y);
        maxX = std::max(maxX, tile.rect.maxX());
        maxY = std::max(maxY, tile.rect.maxY());
    }
    return Rect{minX, minY, maxX - minX, maxY - minY};
}

void showContent(const TabBarOverlayManager::Panel& panel, std::shared_ptr<ui::View> root) {
    panel->setContent(std::make_shared<ui::ViewWindowContent>(std::move(root)));
}

}  // namespace

// The panel is reused from drag to drag, but its content is built afresh here, since title, icon
// and theme colours may differ each time.
void TabBarOverlayManager::beginDragGhost(const std::string& title, const ui::SharedImage& icon,
                                          platform::ScreenPoint at) {
    if (!dragGhostPanel_) {
        dragGhostPanel_ = ClickThroughPanel::make(services_.windowHost, {}, ghostLevel);
        dragGhostPanel_->setHasShadow(true);
    }
    dragGhostPanel_->setIgnoresMouse(true);
    auto root = std::make_shared<ui::View>(ui::ViewRect{0, 0, ghostWidth, ghostHeight});
    root->updateLayer([&](ui::Layer& layer) {
        layer.backgroundColor = services_.color("windowBackgroundColor", 0.92);
        layer.cornerRadius = 6;
        layer.borderWidth = 0.75;
        layer.borderColor = services_.color("labelColor", 0.22);
        layer.masksToBounds = true;
    });
    // The title starts at 8, or at 24 when an icon fills 6 to 20. The label keeps 8 free on the
    // right, so it is 136 wide without an icon and 120 with one.
    double textX = 8;
    if (icon) {
        root->addSubview(std::make_shared<ImageView>(ui::ViewRect{6, 5, 14, 14}, icon));
        textX = 24;
    }
    auto label = std::make_shared<TextLabel>(ui::ViewRect{textX, 4, ghostWidth - textX - 8, 15},
                                             *services_.text);
    label->setText(title);
    label->setFont({"DejaVu Sans", 11, 500});
    label->setTextColor(services_.color("labelColor"));
    root->addSubview(label);
    showContent(dragGhostPanel_, root);
    // Centres the ghost on the pointer: at (500, 300) its origin is (424, 288). The point is
    // already in screen coordinates, so no vertical flip is needed, unlike for the rectangles
    // below.
    dragGhostPanel_->setFrame(
        {at.x - ghostWidth * 0.5, at.y - ghostHeight * 0.5, ghostWidth, ghostHeight});
    dragGhostPanel_->setAlpha(0.92);
    dragGhostPanel_->orderFront();
}

// Moves the ghost, then sets the feedback to match the slot under the pointer. Each branch must
// also hide what the other kinds of slot show, because the previous move may have left it up: a
// bar uses the caret and perhaps a lit tray, a zone the highlight and compass, a display the
// highlight alone, and no slot nothing.
void TabBarOverlayManager::moveDragGhost(const std::string& sourcePaneID,
                                         platform::ScreenPoint to) {
    if (dragGhostPanel_)
        dragGhostPanel_->setFrame(
            {to.x - ghostWidth * 0.5, to.y - ghostHeight * 0.5, ghostWidth, ghostHeight});
    auto hideCaret = [&] {
        if (dropCaretPanel_ && dropCaretPanel_->isVisible()) dropCaretPanel_->orderOut();
    };
    auto hideHighlight = [&] {
        if (groupDropHighlightPanel_ && groupDropHighlightPanel_->isVisible())
            groupDropHighlightPanel_->orderOut();
    };
    const std::optional<DropSlotHit> hit = resolveDropSlot(sourcePaneID, to);
    if (!hit) {
        hideCaret();
        hideHighlight();
        hideDropCompass();
        setHighlightedPane(std::nullopt);
    } else if (const auto* bar = std::get_if<TabBarHit>(&*hit)) {
        hideHighlight();
        hideDropCompass();
        // Reordering within the source bar shows just the caret; the tray lights up only when the
        // tab would land in another pane.
        const bool cross = bar->paneID != sourcePaneID;
        showDropCaret(bar->bar, bar->insertIndex, cross);
        setHighlightedPane(cross ? std::optional<std::string>(bar->paneID) : std::nullopt);
    } else if (const auto* zone = std::get_if<ZoneHit>(&*hit)) {
        hideCaret();
        setHighlightedPane(std::nullopt);
        showGroupDropHighlight(zone->resolution.previewRect, dropCaption(*hit));
        showDropCompass(zone->candidate, zone->resolution.zone);
        // The highlight and compass have just been ordered front, so the ghost is raised again
        // after them.
        if (dragGhostPanel_ && dragGhostPanel_->isVisible()) dragGhostPanel_->orderFront();
    } else if (const auto* display = std::get_if<DisplayHit>(&*hit)) {
        hideCaret();
        hideDropCompass();
        setHighlightedPane(std::nullopt);
        showGroupDropHighlight(display->frame, dropCaption(*hit));
    }
}

// Takes the same inputs as resolveDropSlot, so the candidates listed and the slot resolved rest on
// the same bars, targets and offsets.
std::vector<TabDropCandidate> TabBarOverlayManager::dropCandidates(
    const std::string& sourcePaneID) const {
    return TabDropSlot::candidates(
        {latestBars_, singlePaneTargets_, displayTargets_, scrollOffsets_, slotEdges_},
        sourcePaneID);
}

std::optional<TabBarOverlayManager::DropSlotHit> TabBarOverlayManager::resolveDropSlot(
    const std::string& sourcePaneID, platform::ScreenPoint at) const {
    // Screen points count y up from the bottom, while bar and pane rectangles count it down from
    // the top of the main display. With a main height of 900, a pointer at y 100 becomes 800.
    const double y = services_.mainHeight() - at.y;
    return TabDropSlot::resolve(
        {latestBars_, singlePaneTargets_, displayTargets_, scrollOffsets_, slotEdges_},
        sourcePaneID, at.x, y);
}

// Text for the highlight's pill. A tab bar hit yields an empty string, since the caret is its
// feedback. The edge is dereferenced after the join case has returned, so a zone that is not a
// join must carry an edge.
std::string TabBarOverlayManager::dropCaption(const DropSlotHit& hit) {
    if (std::holds_alternative<DisplayHit>(hit)) return "Move to Display";
    const auto* zone = std::get_if<ZoneHit>(&hit);
    if (!zone) return {};
    const TabDropZone& z = zone->resolution.zone;
    if (z.isJoin()) return "Add to Group";
    switch (*z.edge) {
        case SplitEdge::left:
            return "Split Left";
        case SplitEdge::right:
            return "Split Right";
        case SplitEdge::top:
            return "Split Top";
        case SplitEdge::bottom:
            return "Split Bottom";
    }
    return {};
}

void TabBarOverlayManager::showDropCaret(const TabBarSpec& bar, int64_t insertIndex,
                                         bool isCrossContainer) {
    if (!dropCaretPanel_) {
        dropCaretPanel_ =
            ClickThroughPanel::make(services_.windowHost, {0, 0, 3, 22}, feedbackLevel);
        dropCaretPanel_->setIgnoresMouse(true);
        dropCaretView_ = std::make_shared<ui::View>(ui::ViewRect{0, 0, 3, 22});
        // The caret's height follows the bar, so the view has to stretch with its panel instead of
        // staying at the initial 22.
        dropCaretView_->setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
        showContent(dropCaretPanel_, dropCaretView_);
    }
    // Slot positions are measured inside the scrolled strip, so the strip's start is added and the
    // scroll offset taken away. A bar with no saved offset counts as unscrolled.
    const double strip = bar.frame.x + TabDropSlot::stripInset;
    auto offset = scrollOffsets_.find(bar.paneID);
    const double scroll = offset == scrollOffsets_.end() ? 0 : offset->second;
    // With the strip starting at 130, a slot at 200 and a scroll of 40, the caret stands at 290.
    // It is held at least 3 short of the bar's right end and at least 1 inside the strip; the
    // outer max makes the left limit win if a bar is too narrow for both.
    const double x = std::max(
        std::min(strip + slotX(bar.paneID, insertIndex) - scroll, bar.frame.maxX() - 3), strip + 1);
    // Leaves 3 free above and below: a bar 28 high gets a caret of 22. Bars under 24 high get the
    // minimum of 18.
    const double height = std::max(bar.frame.height - 6, 18.0);
    // The panel is 3 wide, so taking off 1.5 centres it on the slot edge. The y value flips the
    // bar's lower edge into screen coordinates and lifts it by 3.
    setPanelFrame(dropCaretPanel_,
                  {x - 1.5, services_.mainHeight() - bar.frame.maxY() + 3, 3, height});
    const ui::Color accent = services_.theme.accent().value_or(systemBlue);
    dropCaretView_->updateLayer([&](ui::Layer& layer) {
        layer.cornerRadius = 1.5;
        // A move to another pane is always blue; a reorder within the bar takes the theme's
        // accent, with the same blue as fallback.
        layer.backgroundColor = isCrossContainer ? systemBlue : accent;
    });
    dropCaretPanel_->orderFront();
}

// Keeps at most one tray lit by turning off the old one before lighting the new. The early return
// spares the lookups on pointer moves that stay over the same pane. A pane without a tray panel is
// passed over, though its ID is still recorded.
void TabBarOverlayManager::setHighlightedPane(const std::optional<std::string>& paneID) {
    if (highlightedPaneID == paneID) return;
    auto trayOf = [&](const std::string& pane) -> ContainerTrayView* {
        auto it = framePanels_.find(pane);
        return it == framePanels_.end() ? nullptr
                                        : dynamic_cast<ContainerTrayView*>(rootView(it->second));
    };
    if (highlightedPaneID)
        if (ContainerTrayView* tray = trayOf(*highlightedPaneID)) tray->setHighlighted(false);
    highlightedPaneID = paneID;
    if (paneID)
        if (ContainerTrayView* tray = trayOf(*paneID)) tray->setHighlighted(true);
}

// Builds the panel with placeholder sizes; showGroupDropHighlight sets the real frames. That
// method finds the pill by its identifier and the caption as the first TextLabel among the root's
// children, so both must stay direct or findable there.
TabBarOverlayManager::Panel TabBarOverlayManager::makeGroupDropHighlightPanel() {
    Panel panel = ClickThroughPanel::make(services_.windowHost, {}, feedbackLevel);
    panel->setIgnoresMouse(true);
    auto root = std::make_shared<ui::View>(ui::ViewRect{0, 0, 80, 60});
    root->updateLayer([&](ui::Layer& layer) {
        layer.cornerRadius = 18;
        layer.backgroundColor = systemBlue.withAlpha(0.1);
        layer.borderColor = systemBlue.withAlpha(0.85);
        layer.borderWidth = 2;
    });
    auto pill = std::make_shared<ui::View>();
    pill->setIdentifier("captionPill");
    pill->updateLayer([&](ui::Layer& layer) {
        layer.backgroundColor = services_.color("windowBackgroundColor", 0.9);
        layer.cornerRadius = 13;
        layer.masksToBounds = true;
    });
    root->addSubview(pill);
    auto caption = std::make_shared<TextLabel>(ui::ViewRect{}, *services_.text);
    caption->setFont({"DejaVu Sans", 12, 600});
    caption->setTextColor(services_.color("labelColor"));
    root->addSubview(caption);
    showContent(panel, root);
    return panel;
}

void TabBarOverlayManager::showGroupDropHighlight(const Rect& frame,
                                                  const std::optional<std::string>& caption) {
    if (!groupDropHighlightPanel_) groupDropHighlightPanel_ = makeGroupDropHighlightPanel();
    // Insets the highlight by 2 on each side: an 800 by 500 pane gives 796 by 496. The minimum of
    // 80 by 60 can make it larger than a very small pane.
    const double width = std::max(frame.width - 4, 80.0);
    const double height = std::max(frame.height - 4, 60.0);
    const double mainHeight = services_.mainHeight();
    setPanelFrame(groupDropHighlightPanel_,
                  {frame.x + 2, mainHeight - frame.maxY() + 2, width, height});
    ui::View* root = rootView(groupDropHighlightPanel_);
    if (root) {
        root->setFrame({0, 0, width, height});
        TextLabel* label = nullptr;
        for (const auto& child : root->subviews())
            if ((label = dynamic_cast<TextLabel*>(child.get()))) break;
        // Stays 0 without a label, which leaves a pill of bare padding.
        double w = 0;
        if (label) {
            label->setText(caption.value_or(""));
            label->setHidden(!caption);
            w = label->naturalSize().width;
            // The pill is the text plus 12 of padding on either side, centred. For a width of 400
            // and text 100 wide, the pill starts at 138 and is 124 wide, and the text starts at
            // 150. Vertically the 16 high label sits 5 inside the 26 high pill.
            label->setFrame({(width - (w + 24)) * 0.5 + 12, height - 44 + 5, w, 16});
        }
        if (ui::View* pill = root->findByIdentifier("captionPill")) {
            pill->setFrame({(width - (w + 24)) * 0.5, height - 44, w + 24, 26});
            pill->setHidden(!caption);
        }
    }
    groupDropHighlightPanel_->orderFront();
}

TabBarOverlayManager::Panel TabBarOverlayManager::makeDropCompassPanel() {
    Panel panel = ClickThroughPanel::make(services_.windowHost, {}, compassLevel);
    panel->setIgnoresMouse(true);
    panel->setHasShadow(true);
    auto root = std::make_shared<ui::View>();
    root->updateLayer([&](ui::Layer& layer) {
        layer.backgroundColor = services_.color("windowBackgroundColor", 0.85);
        layer.backgroundBlurRadius = 30;
        layer.cornerRadius = 16;
        layer.masksToBounds = true;
        layer.borderWidth = 0.5;
        layer.borderColor = services_.color("labelColor", 0.15);
    });
    showContent(panel, root);
    return panel;
}

// Shows the zones of one candidate pane with the active one marked. The tile view is rebuilt only
// when there is none, the pane differs or the panel's frame no longer matches, so moving between
// zones of one pane merely changes the active tile.
void TabBarOverlayManager::showDropCompass(const TabDropCandidate& candidate,
                                           const TabDropZone& active) {
    const std::vector<TabDropGeometry::CompassTile> tiles =
        TabDropGeometry::compassTiles(candidate);
    const std::optional<Rect> box = boundingBox(tiles);
    // A candidate without tiles has no box to place the panel by, so a compass left from another
    // pane is taken down.
    if (!box) {
        hideDropCompass();
        return;
    }
    // The panel is the tiles' box with a margin of 10 all round: a box of 100 by 100 gives a panel
    // of 120 by 120.
    const double side = 2 * compassMargin;
    const platform::ScreenRect frame{box->x - compassMargin,
                                     services_.mainHeight() - box->maxY() - compassMargin,
                                     box->width + side, box->height + side};
    if (!dropCompassPanel_) dropCompassPanel_ = makeDropCompassPanel();
    if (!dropCompassTiles_ || dropCompassTiles_->paneID() != candidate.paneID ||
        !same(dropCompassPanel_->frame(), {frame.x, frame.y, frame.width, frame.height})) {
        setPanelFrame(dropCompassPanel_, {frame.x, frame.y, frame.width, frame.height});
        std::vector<DropCompassTilesView::Tile> viewTiles;
        viewTiles.reserve(tiles.size());
        // Moves each tile from the display's coordinates to the panel's, turning y over because
        // view coordinates count up from the bottom. In a box from y 100 to 200, a tile ending at
        // 140 starts at 10 + (200 - 140) = 70.
        for (const auto& tile : tiles)
            viewTiles.push_back({tile.zone,
                                 {compassMargin + (tile.rect.x - box->x),
                                  compassMargin + (box->maxY() - tile.rect.maxY()), tile.rect.width,
                                  tile.rect.height}});
        dropCompassTiles_ = std::make_shared<DropCompassTilesView>(
            ui::ViewRect{0, 0, frame.width, frame.height}, candidate.paneID, std::move(viewTiles),
            DropCompassTilesView::Colors{services_.color("labelColor"), systemBlue});
        dropCompassTiles_->setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
        dropCompassTiles_->noteBuilt();
        ++dropCompassBuilds_;
        // The panel and its backdrop are reused, so the previous tile view must leave the root
        // before the new one goes in, or both would be shown.
        if (ui::View* root = rootView(dropCompassPanel_)) {
            while (!root->subviews().empty()) root->subviews().back()->removeFromSuperview();
            root->addSubview(dropCompassTiles_);
        }
    }
    // Set on every call, including those that kept the existing tiles.
    dropCompassTiles_->setActiveZone(active);
    dropCompassPanel_->orderFront();
}

// Dropping the tile view forces the next showDropCompass to build a new one, even for the same
// pane and frame.
void TabBarOverlayManager::hideDropCompass() {
    if (dropCompassPanel_ && dropCompassPanel_->isVisible()) dropCompassPanel_->orderOut();
    dropCompassTiles_.reset();
}

// Panels are ordered out, not destroyed, so the next drag can reuse them. It is harmless to call
// when no drag visuals are up, as each step checks first.
void TabBarOverlayManager::endDragVisuals() {
    for (const Panel* panel : {&dragGhostPanel_, &dropCaretPanel_, &groupDropHighlightPanel_})
        if (*panel && (*panel)->isVisible()) (*panel)->orderOut();
    hideDropCompass();
    setHighlightedPane(std::nullopt);
}

}  // namespace orvane
