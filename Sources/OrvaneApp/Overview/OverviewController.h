#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Capture/SurfaceFrame.h"
#include "Concurrency/CancellationToken.h"
#include "DisplayServer.h"
#include "MemoryPressure.h"
#include "Model/OrvaneState.h"
#include "Overview/OverviewCache.h"
#include "Overview/OverviewDisplay.h"
#include "Overview/OverviewDrag.h"
#include "Overview/OverviewDragPhase.h"
#include "Overview/OverviewDrop.h"
#include "Overview/OverviewLiveStreams.h"
#include "Overview/OverviewNavigation.h"
#include "Overview/OverviewPaging.h"
#include "Overview/OverviewPanel.h"
#include "Overview/OverviewStage.h"
#include "Overview/OverviewThumbnailer.h"
#include "Overview/WorkspaceStripView.h"
#include "TabBars/OverlayServices.h"

namespace orvane {

/// The Overview on screen: one panel per display with a backdrop, the workspace pills, the
/// freeze switch and the stage with the cards of the workspace that display shows. It opens
/// on every display at once with a fade, follows the model while open (`reload`), closes
/// with a fade while the cards fly back to their windows, and frees its view trees once that
/// fade is over. Between openings it keeps its panels, its picture cache and its live
/// previews; cached pictures go after 300 s closed or at once under memory pressure.
///
/// The daemon makes one (not headless), sets `makeEmptyWorkspacePalette` and
/// `onToggleFreeze`, and changes the desktop only through the callbacks it gives. While open,
/// four-finger swipes slide its pages to a neighbour workspace (the pager) and a dragged tile
/// can be dropped on a pill, a card or another page (the drag). Make it with `make`; every
/// callback of its views holds it weakly. The services outlive it. Main thread only.
class OverviewController : public std::enable_shared_from_this<OverviewController> {
  public:
    struct Services {
        OverlayServices& overlays;
        platform::DisplayServer& displays;
        OverviewThumbnailer::Services thumbnails;
        OverviewLiveStreams::Services live;
        /// Null: no memory-pressure events reach the cache.
        platform::MemoryPressureSource* pressure = nullptr;
    };
    struct Callbacks {
        std::function<void(uint32_t window)> onFocusWindow;
        std::function<void(const std::string& workspaceID)> onSwitchWorkspace;
        std::function<void()> onNewWorkspace;
        std::function<void(uint32_t window, const OverviewDrop& drop)> onDrop;
        std::function<void(uint32_t window)> onMoveWindowToNewWorkspace;
    };
    using TileSizes = OverviewThumbnailer::TileSizes;
    using ScreenFrames = OverviewCardView::ScreenFrames;

    static constexpr double fadeIn = 0.18;
    static constexpr double fadeOut = 0.14;
    static constexpr double fadeOutWithFlights = 0.26;
    static constexpr double idleExpiry = 300;
    static constexpr double stripGap = 22;
    static constexpr double missingMenuBand = 30;
    static constexpr double freezeInset = 28;

    static std::shared_ptr<OverviewController> make(Services services, Callbacks callbacks);
    OverviewController(Services services, Callbacks callbacks);
    ~OverviewController();
    OverviewController(const OverviewController&) = delete;
    OverviewController& operator=(const OverviewController&) = delete;

    /// Builds the embedded palette of an empty workspace from the workspace's name.
    std::function<std::shared_ptr<EmbeddedPalette>(const std::string& name)>
        makeEmptyWorkspacePalette;
    std::function<void(const std::string& displayUUID, bool frozen)> onToggleFreeze;
    /// A key with a modifier that the shown panel did not take; true: a shortcut ran.
    std::function<bool(const ui::KeyEvent&)> onShortcutKey;

    bool isVisible() const { return isVisible_; }
    /// Opens the Overview over a copy of the model; nothing while shown.
    void show(const OrvaneState& state);
    /// Closes it with its fade; nothing while hidden or closing.
    void hide();
    /// Brings an open Overview up to date; `afterSwitch` after a switch it stays open over.
    void reload(const OrvaneState& state, bool afterSwitch);
    /// Closes at once, without a fade (a card was activated).
    void dismissImmediately();
    void makePanelUnderPointerKey();
    void focusEmptyPalette();
    /// A memory-pressure event: anything above normal empties the cache of every picture
    /// not on screen and keeps later stores to the windows on screen until normal again.
    void memoryPressure(platform::MemoryPressureLevel level);

    /// The window frames of the state on screen, y up.
    ScreenFrames onScreenFrames(const OrvaneState& state) const;
    /// Each tile's wanted picture size in pixels: its points × the scale of the screen the
    /// display is (2.0 when no screen matches within a point) × 1.1.
    static TileSizes tilePixelSizes(const std::vector<OverviewDisplay>& displays,
                                    const std::vector<platform::Screen>& screens);
    /// Starts a picture request for `windowIDs`, replacing any request still running.
    void startThumbnailCapture(const std::vector<uint32_t>& windowIDs, bool afterSwitch);
    /// A still of the current request, on the main thread.
    void deliver(const SharedSurfaceFrame& picture, uint32_t window);
    void hoverChanged(std::optional<uint32_t> window);
    /// The live previews, made on first use.
    OverviewLiveStreams& live();
    /// A live frame for the window's tiles.
    void liveFrame(uint32_t window, const platform::SharedSurface& surface,
                   const std::optional<WindowCut>& cut);
    /// Applies an arrow key (a direction) or Return (none) to the stage of one display.
    void navigate(const std::string& displayUUID,
                  std::optional<OverviewNavigation::Direction> direction);

    OverviewStage makeStage(const OverviewDisplay& display, const OrvaneState& state,
                            ui::TextSize size);

    // Paging (OverviewPager.cpp): the fingers' slide between workspaces.
    /// Starts a slide towards the neighbour of `state`'s active workspace; nothing while
    /// hidden or dragging. A slide still finishing jumps to its end first.
    void beginPaging(bool towardsLeft, const OrvaneState& state);
    /// The fingers moved: the slide in progress, unless finishing, follows `travel`.
    void followPaging(float travel);
    /// Positions the shown and incoming pages from `paging.progress`.
    void place(const OverviewPaging& paging);
    /// The fingers lifted: commits or springs back.
    void endPaging(float travel, float velocity);
    /// Slides to `state`'s active workspace after a switch made elsewhere; false when it
    /// cannot (the caller rebuilds).
    bool page(const OrvaneState& state);
    /// Drops a slide at once, pages back in place.
    void cancelPaging();
    /// The slide in progress; null when none.
    const std::shared_ptr<OverviewPaging>& paging() const { return paging_; }

    // Dragging (OverviewDragging.cpp).
    /// One drag event of a card on the stage of display `source`.
    void handleDrag(uint32_t windowID, OverviewDragPhase phase, platform::ScreenPoint screenPoint,
                    const std::string& source);
    /// Highlights and the drop for the drag's pointer; none: nothing would be dropped.
    std::optional<OverviewDrag::Destination> updateTarget(OverviewDrag& drag);
    /// The drag in progress; null when none.
    const std::shared_ptr<OverviewDrag>& drag() const { return drag_; }
    const std::optional<std::string>& shownWorkspaceID() const { return shownWorkspaceID_; }

    // What the tests and the daemon read.
    const std::map<std::string, std::unique_ptr<OverviewPanel>>& panels() const { return panels_; }
    const std::map<std::string, OverviewStage>& stages() const { return stages_; }
    const std::map<std::string, std::shared_ptr<WorkspaceStripView>>& strips() const {
        return strips_;
    }
    const OverviewCache<SharedSurfaceFrame>& thumbnails() const { return thumbnails_; }
    const TileSizes& tilePixelSizes() const { return tilePixelSizes_; }
    const std::optional<OrvaneState>& shownState() const { return shownState_; }
    /// Set once a page switched to a workspace whose stage is already shown (the pager's).
    std::optional<std::string> adoptedWorkspaceID;
    /// Every card view of every stage, in display order.
    std::vector<std::shared_ptr<OverviewCardView>> cardViews() const;
    std::vector<uint32_t> shownWindowIDs() const;
    /// The duration of the last closing fade.
    double lastFadeOut() const { return lastFadeOut_; }

  private:
    std::vector<OverviewDisplay> populate(const OrvaneState& state);
    std::shared_ptr<ui::View> buildRoot(const OverviewDisplay& display, const OrvaneState& state,
                                        ui::TextSize size);
    void addEmptyWorkspace(const std::string& name, OverviewStage& stage, ui::TextSize size);
    /// Puts the strip and the freeze switch back in front of the pages.
    static void keepChromeInFront(ui::View& root);
    std::shared_ptr<OverviewPaging> makePaging(bool towardsLeft,
                                               std::optional<std::string> targetID,
                                               bool alreadySwitched, const OrvaneState& state);
    // By value: each may end the controller's hold on the record.
    void finish(std::shared_ptr<OverviewPaging> paging, bool commit, double speed);
    void settle(std::shared_ptr<OverviewPaging> paging, bool commit);
    void complete(std::shared_ptr<OverviewPaging> paging);
    void finishDrag();
    /// Pixels per point of the screen the display's panel covers.
    double panelScale(const std::string& displayUUID) const;
    void releaseHiddenViews();
    void startIdleExpiry();
    void stopPictures();
    void fadeInPanels();
    OverviewPanel& panel(const std::string& displayUUID);
    double mainHeight() const;

    Services services_;
    Callbacks callbacks_;
    std::map<std::string, std::unique_ptr<OverviewPanel>> panels_;
    bool isVisible_ = false;
    OverviewCache<SharedSurfaceFrame> thumbnails_;
    platform::Subscription pressure_;
    std::uint64_t idleExpiry_ = 0;
    std::uint64_t presentation_ = 0;
    std::map<std::string, std::shared_ptr<WorkspaceStripView>> strips_;
    std::map<std::string, OverviewStage> stages_;
    std::optional<std::string> shownWorkspaceID_;
    std::optional<CancellationToken> captureTask_;
    TileSizes tilePixelSizes_;
    std::shared_ptr<OverviewLiveStreams> live_;
    std::optional<OrvaneState> shownState_;
    OverviewThumbnailer thumbnailer_;
    double lastFadeOut_ = 0;
    std::shared_ptr<OverviewPaging> paging_;
    std::shared_ptr<OverviewDrag> drag_;
    /// Pages a slide replaced while a drag went on: kept hidden in their panels, because
    /// the card that took the press must stay in its window for the drag's events.
    std::vector<std::shared_ptr<ui::View>> retiredPages_;
};

}  // namespace orvane
