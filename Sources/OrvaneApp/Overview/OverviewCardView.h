#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Geometry.h"
#include "KeyEvent.h"
#include "Model/WindowRecord.h"
#include "Overview/OverviewCard.h"
#include "Overview/OverviewDragPhase.h"
#include "Overview/OverviewTileView.h"
#include "Subscription.h"
#include "ViewWindowContent.h"

namespace orvane {

/// One card of the Overview: a pane's tabbed windows as a group under a frosted header, or
/// one loose window. It lays out a tile per window at the layout model's frames, pops tiles
/// out under the pointer, turns clicks into activations and drags into drag phases, and flies
/// tiles in from and out to the windows' places on screen.
///
/// A press is a small state machine over the drags and the release the window content sends
/// to the view that took the press; key downs during it reach `gestureKey` first (a focused
/// tile's keys pass through the card on their way up). When the events stop (the card
/// leaves its window, the window is ordered out or shows other content, or the pointer's
/// button is up with no release delivered), the gesture ends and a drag is cancelled. The
/// panel's window must be recorded on its content (`ViewWindowContent::setWindow`) for
/// screen locations and that watch. Make it with `std::make_shared`; `services` outlives it.
/// Main thread only.
class OverviewCardView : public ui::View, public std::enable_shared_from_this<OverviewCardView> {
  public:
    using Activate = std::function<void(uint32_t window, std::optional<int64_t> tabIndex)>;
    using Drag =
        std::function<void(uint32_t window, OverviewDragPhase phase, platform::ScreenPoint at)>;
    /// Window number → the window's frame on screen (y up).
    using ScreenFrames = std::map<uint32_t, platform::ScreenRect>;

    static constexpr double dragThreshold = 6;

    OverviewCardView(ui::ViewRect frame, OverviewCard card,
                     const std::vector<WindowRecord>& windows, Activate onActivate,
                     OverlayServices& services);
    ~OverviewCardView() override;

    const OverviewCard card;
    Activate onActivate;
    const bool isGroup;
    std::function<void(uint32_t, OverviewDragPhase, platform::ScreenPoint)> onDrag;
    std::function<void(std::optional<uint32_t>)> onHover;
    /// Flips a window's pin and answers the new state.
    std::function<bool(uint32_t)> onTogglePin;

    const std::vector<std::shared_ptr<OverviewTileView>>& tiles() const { return tiles_; }
    /// Hands the provider to every tile and refreshes them at once.
    void setThumbnailProvider(OverviewTileView::ThumbnailProvider provider);
    /// Every tile takes the query's answer for its window (false without a query).
    void setIsPinned(std::function<bool(uint32_t)> query);

    void animateIn(const ScreenFrames& sources);
    /// True when at least one tile flies.
    bool animateOut(const ScreenFrames& targets);
    void clearHover();
    std::optional<int32_t> pid(uint32_t window) const;
    /// The tile under a card point, a popped-out tile keeping its enlarged area.
    OverviewTileView* tile(ui::ViewPoint p) const;

    /// True while a press is being followed.
    bool inGesture() const { return gesture_ != Gesture::none; }
    /// A key down during a gesture: Escape ends it (cancelling a drag), other keys are
    /// swallowed. False when no gesture runs.
    bool gestureKey(const ui::KeyEvent& event);
    /// The window stopped delivering events: ends a gesture, cancelling a drag.
    void eventsStopped();

    ui::View* hitTest(ui::ViewPoint p) override;
    bool mouse(const ui::MouseEvent& event) override;
    bool key(const ui::KeyEvent& event) override { return event.down && gestureKey(event); }

  private:
    enum class Gesture { none, press, pin };

    void buildGroupChrome(const std::vector<WindowRecord>& windows);
    void moved(ui::ViewPoint p);
    void pressed(ui::ViewPoint p);
    void dragged(ui::ViewPoint p);
    void released(ui::ViewPoint p);
    void trackPin(ui::ViewPoint p);
    void cancelDrag();
    void endGesture();
    void watchGesture();
    platform::ScreenPoint screenPoint(ui::ViewPoint cardPoint) const;
    std::optional<ui::ViewRect> cardRect(const platform::ScreenRect& screen) const;
    /// The model tile's index of a window, none when the card has no such model tile.
    std::optional<int64_t> modelIndex(uint32_t window) const;

    OverlayServices& services_;
    std::vector<std::shared_ptr<OverviewTileView>> tiles_;
    std::function<bool(uint32_t)> isPinned_;

    Gesture gesture_ = Gesture::none;
    ui::ViewPoint pressPoint_;
    OverviewTileView* pressedTile_ = nullptr;
    bool dragging_ = false;
    ui::ViewWindowContent* gestureContent_ = nullptr;
    std::weak_ptr<platform::Window> gestureWindow_;
    bool gestureHadWindow_ = false;
    platform::ScreenPoint pressScreen_;
    std::optional<double> buttonUpSince_;
    platform::Subscription watch_;
};

}  // namespace orvane
