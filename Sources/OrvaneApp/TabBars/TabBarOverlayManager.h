#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "Chrome/OverlayFrame.h"
#include "Chrome/TabBarLayout.h"
#include "Chrome/TabDropSlot.h"
#include "Geometry/TabBarSpec.h"
#include "Model/SplitEdge.h"
#include "Model/WindowTable.h"
#include "Overlays/PanelPool.h"
#include "Overlays/TransientOverlays.h"
#include "TabBars/OverlayServices.h"
#include "TabBars/TabContextMenu.h"
#include "View.h"

namespace orvane {

class AutoHideController;

/// The one owner of every tab bar panel and of the tray behind each bar's pane. Each render
/// makes the panels match the bars it is given with the least work: a bar equal to the last
/// one is left alone, new titles are set in place, a new active tab is restyled in place,
/// anything else rebuilds the bar's view. Bars that stop being shown are shelved with their
/// panels, so going back to a workspace shows the very same panels at once; panels of panes
/// that are gone go back to two pools. Main thread only; made through `create`, since the
/// views and fades hold it weakly.
class TabBarOverlayManager : public std::enable_shared_from_this<TabBarOverlayManager> {
  public:
    using Panel = std::shared_ptr<platform::Window>;

    struct ShelvedChrome {
        TabBarSpec bar;
        std::optional<std::vector<std::string>> titles;
        Panel panel;
        Panel tray;
        std::optional<std::vector<double>> slotEdges;
        std::optional<double> scrollOffset;
    };

    /// Where a dropped tab would go.
    using TabBarHit = TabDropSlot::BarSlot;
    using ZoneHit = TabDropSlot::ZoneSlot;
    using DisplayHit = TabDropSlot::DisplaySlot;
    using DropSlotHit = TabDropSlot::Hit;

    /// How each bar of the renders so far was brought up to date.
    struct RenderCounts {
        int unchanged = 0, retitled = 0, restyled = 0, rebuilt = 0;
    };

    using SelectTab = std::function<void(const std::string& paneID, int64_t index)>;
    using ReorderTab = std::function<void(const std::string& paneID, int64_t from, int64_t to)>;
    using MoveTabToPane = std::function<void(uint32_t windowID, const std::string& paneID,
                                             std::optional<int64_t> insertIndex)>;
    using MoveTabToDisplay = std::function<void(uint32_t windowID, const std::string& uuid)>;
    using SplitPane =
        std::function<void(uint32_t windowID, const std::string& paneID, SplitEdge edge)>;
    using CloseTab = std::function<void(uint32_t windowID)>;

    /// `services` (and `transients`, when given) must outlive the manager.
    static std::shared_ptr<TabBarOverlayManager> create(
        OverlayServices& services, SelectTab onSelectTab, ReorderTab onReorderTab,
        MoveTabToPane onMoveTabToPane, MoveTabToDisplay onMoveTabToDisplay, SplitPane onSplitPane,
        CloseTab onCloseTab, TransientOverlays* transients = nullptr);
    ~TabBarOverlayManager();
    TabBarOverlayManager(const TabBarOverlayManager&) = delete;
    TabBarOverlayManager& operator=(const TabBarOverlayManager&) = delete;

    // Callbacks: the first six are never empty; the last two may be, and their buttons then
    // do nothing.
    SelectTab onSelectTab;
    ReorderTab onReorderTab;
    MoveTabToPane onMoveTabToPane;
    MoveTabToDisplay onMoveTabToDisplay;
    SplitPane onSplitPane;
    CloseTab onCloseTab;
    std::function<void(uint32_t windowID)> onNewTab;
    std::function<void(const std::string& paneID)> onCloseGroup;

    /// Whether bars and trays that appear or disappear in the next render fade.
    bool fadesChrome = true;
    /// The pane whose tray a tab drag highlights as a group drop target.
    std::optional<std::string> highlightedPaneID;

    /// Brings every panel in line with `bars` (rectangles in display-bounds coordinates).
    void render(const std::vector<TabBarSpec>& bars, const WindowTable& windows,
                const std::vector<SinglePaneTarget>& singlePanes,
                const std::vector<DisplayTarget>& displays);
    /// Drops the shelved chrome of every pane not in `keeping`.
    void evictShelved(const std::set<std::string>& keeping);
    /// Re-places the panels of the latest bars after the screens changed.
    void replaceAfterScreenChange();
    int64_t insertIndex(const std::string& paneID, double relX, int64_t count) const;
    double slotX(const std::string& paneID, int64_t index) const;
    void present(const Panel& panel, bool fading);
    void dismiss(const Panel& panel, bool fading);
    /// The content of one bar at `width` × `height`; records the bar's tab edges and clamped
    /// scroll offset.
    std::shared_ptr<ui::View> buildTabBarView(const TabBarSpec& bar, const WindowTable& windows,
                                              double width, double height);

    // The tab drag's ghost, its feedback (caret, pane highlight, group highlight with its
    // caption, the compass) and what a drop would do.
    void beginDragGhost(const std::string& title, const ui::SharedImage& icon,
                        platform::ScreenPoint at);
    /// Moves the ghost (when there is one) and shows what a drop at `to` would do.
    void moveDragGhost(const std::string& sourcePaneID, platform::ScreenPoint to);
    std::optional<DropSlotHit> resolveDropSlot(const std::string& sourcePaneID,
                                               platform::ScreenPoint at) const;
    void endDragVisuals();
    std::vector<TabDropCandidate> dropCandidates(const std::string& sourcePaneID) const;
    void showDropCaret(const TabBarSpec& bar, int64_t insertIndex, bool isCrossContainer);
    void setHighlightedPane(const std::optional<std::string>& paneID);
    /// Over `frame` (display-bounds), at least 80 × 60; no caption hides the pill.
    void showGroupDropHighlight(const Rect& frame, const std::optional<std::string>& caption);
    /// The compass over `candidate` with `active` lit; its tiles are rebuilt only when the
    /// pane or the panel's frame changes.
    void showDropCompass(const TabDropCandidate& candidate, const TabDropZone& active);
    void hideDropCompass();
    static std::string dropCaption(const DropSlotHit& hit);
    bool isDragGhostVisible() const { return dragGhostPanel_ && dragGhostPanel_->isVisible(); }
    const Panel& dragGhostPanel() const { return dragGhostPanel_; }
    const Panel& dropCaretPanel() const { return dropCaretPanel_; }
    const Panel& groupDropHighlightPanel() const { return groupDropHighlightPanel_; }
    const Panel& dropCompassPanel() const { return dropCompassPanel_; }
    /// The tiles the compass shows; null while it is hidden.
    class DropCompassTilesView* dropCompassTiles() const {
        return dropCompassTiles_.get();
    }
    /// How many tile views the compass has built.
    int dropCompassBuilds() const { return dropCompassBuilds_; }

    TabContextMenu& contextMenu() { return *contextMenu_; }
    const std::shared_ptr<TabContextMenu>& sharedContextMenu() const { return contextMenu_; }
    AutoHideController* autoHide() const { return autoHide_.get(); }
    OverlayServices& services() { return services_; }

    // Inspection.
    const std::map<std::string, Panel>& panels() const { return panels_; }
    const std::map<std::string, Panel>& framePanels() const { return framePanels_; }
    /// The trays' level, just behind other applications' windows.
    static std::int32_t trayLevel() { return platform::WindowLevel::normal - 1; }
    const std::map<std::string, TabBarSpec>& latestBars() const { return latestBars_; }
    const std::map<std::string, ShelvedChrome>& shelved() const { return shelved_; }
    const std::map<std::string, std::vector<std::string>>& lastRenderedTitles() const {
        return lastRenderedTitles_;
    }
    const std::map<std::string, std::vector<double>>& slotEdges() const { return slotEdges_; }
    const std::map<std::string, double>& scrollOffsets() const { return scrollOffsets_; }
    const std::vector<SinglePaneTarget>& singlePaneTargets() const { return singlePaneTargets_; }
    const std::vector<DisplayTarget>& displayTargets() const { return displayTargets_; }
    const std::set<Panel>& fadingOut() const { return fadingOut_; }
    const PanelPool& panelPool() const { return panelPool_; }
    const PanelPool& trayPool() const { return trayPool_; }
    const RenderCounts& counts() const { return counts_; }
    /// How often the panels were re-placed after a screen change.
    int screenChangeReplacements() const { return screenChangeReplacements_; }
    /// The root view a panel shows (the auto-hide wrapper for auto-hidden bars); null when
    /// the panel has no view content.
    static ui::View* rootView(const Panel& panel);

  private:
    struct Token {};

  public:
    TabBarOverlayManager(Token, OverlayServices& services, SelectTab, ReorderTab, MoveTabToPane,
                         MoveTabToDisplay, SplitPane, CloseTab);

  private:
    std::optional<TabBarSpec> unshelve(const std::string& paneID);
    void placeWhereSpecSays(const TabBarSpec& bar, double mainHeight);
    void rebuild(const TabBarSpec& bar, const WindowTable& windows,
                 const std::optional<TabBarSpec>& previous, const std::vector<std::string>& titles,
                 double mainHeight);
    static bool same(const platform::ScreenRect& a, const Rect& b);
    static std::vector<class ContainerTabView*> drawnTabs(const Panel& panel);
    bool retitleTabs(const Panel& panel, const std::vector<std::string>& titles);
    bool restyleActiveTab(const Panel& panel, int64_t index);
    void styleTitle(class ContainerTabView& tab);
    /// Sets a panel's frame and sizes its content's root to it.
    static void setPanelFrame(const Panel& panel, const Rect& screenFrame);
    Panel makePanel(std::int32_t level);
    Panel makeGroupDropHighlightPanel();
    Panel makeDropCompassPanel();

    OverlayServices& services_;
    std::map<std::string, Panel> panels_;
    std::map<std::string, Panel> framePanels_;
    std::map<std::string, TabBarSpec> latestBars_;
    std::vector<SinglePaneTarget> singlePaneTargets_;
    std::vector<DisplayTarget> displayTargets_;
    std::map<std::string, std::vector<std::string>> lastRenderedTitles_;
    std::map<std::string, std::vector<double>> slotEdges_;
    std::shared_ptr<AutoHideController> autoHide_;
    std::map<std::string, ShelvedChrome> shelved_;
    PanelPool panelPool_;
    PanelPool trayPool_;
    std::shared_ptr<TabContextMenu> contextMenu_;
    std::map<std::string, double> scrollOffsets_;
    Panel dragGhostPanel_;
    Panel dropCaretPanel_;
    std::shared_ptr<ui::View> dropCaretView_;
    Panel groupDropHighlightPanel_;
    Panel dropCompassPanel_;
    std::shared_ptr<class DropCompassTilesView> dropCompassTiles_;
    int dropCompassBuilds_ = 0;
    std::set<Panel> fadingOut_;
    RenderCounts counts_;
    int screenChangeReplacements_ = 0;
};

}  // namespace orvane
