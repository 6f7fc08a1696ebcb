#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Cursors.h"
#include "Dragging/DividerDragView.h"
#include "Dragging/DividerGuide.h"
#include "EventMonitors.h"
#include "Geometry/DropTarget.h"
#include "Model/OrvaneState.h"
#include "Overlays/OverlayContext.h"
#include "Overlays/TransientOverlays.h"
#include "PlistValue.h"
#include "Pointer.h"
#include "Protocol/OrvaneCommand.h"
#include "View.h"

namespace orvane {

/// Snaps windows people drag by their title bars: while the left button is down over
/// another application's window, a window that really moves (8 pt within 0.4 s of the press)
/// shows a preview of where it would land over the managed window under the pointer, and the
/// release sends the tile, split or tab command. A window moved or resized and released over
/// no target has its new frame reported to the model instead. It also keeps the invisible
/// handles over the gaps between tiled panes that resize their splits
/// (DragSnapController+Dividers.cpp). Main thread only; the global monitors hop there before
/// touching anything.
class DragSnapController {
  public:
    using StateProvider = std::function<OrvaneState()>;
    using CommandSink = std::function<void(const OrvaneCommand&)>;
    /// The window list with an option and a relative window (the window-list service, which
    /// falls back to the in-process list itself); empty when both fail.
    using WindowListQuery =
        std::function<platform::PlistArray(std::uint32_t option, platform::WindowNumber)>;

    struct Services {
        OverlayContext overlay;
        platform::EventMonitors& monitors;
        platform::Pointer& pointer;
        platform::Cursors& cursors;
        TransientOverlays& transients;
        WindowListQuery windowList;
        /// Whether a window shows in a native full-screen space.
        std::function<bool(platform::WindowNumber, platform::Pid)> isNativeFullScreen;
        platform::Pid ownPid = 0;
    };

    static constexpr double confirmDistance = 8;
    static constexpr double candidateWindow = 0.4;
    static constexpr double dropDelay = 0.06;
    static constexpr double resizeCheckDelay = 0.14;
    static constexpr double resizeTolerance = 10;

    DragSnapController(Services services, StateProvider state, CommandSink onCommand);
    ~DragSnapController();
    DragSnapController(const DragSnapController&) = delete;
    DragSnapController& operator=(const DragSnapController&) = delete;

    /// Installs the three global left-button monitors (after removing earlier ones).
    void start();
    void stop();

    /// Uptime seconds of the last left-button release any controller saw; the reconcile
    /// pass reads it on the model queue to hold back while a drag may be under way.
    static double lastMouseUpAt() { return lastMouseUpAt_.load(std::memory_order_relaxed); }

    void handleMouseDown();
    void handleMouseDragged(const platform::InputEvent& event);
    void handleMouseUp();

    /// Brings the divider handles in line with the shown tiled displays, leaving out the
    /// displays named (those showing a full-screen space). Returns at once when nothing
    /// changed. Called by every chrome pass.
    void renderDividers(const OrvaneState& state, const std::set<std::string>& excludedDisplays);
    /// Hides and drops every shown handle panel.
    void clearDividers();
    /// The handles of every shown display that is tiled, unzoomed and unstaged, display by
    /// display in the state's order.
    static std::vector<DividerHandle> dividerHandles(const OrvaneState& state,
                                                     const std::set<std::string>& excluded);
    /// A handle's panel: the strip widened by 7 pt on both sides across the divider.
    static Rect dividerPanelFrame(const DividerHandle& handle);

    /// The preview's frame on screen for a model rectangle: inset 6 pt, at least 40 × 40.
    static platform::ScreenRect previewFrame(const Rect& target, double mainHeight);
    /// Every tiled display's window frames of the shown workspace: the computed layout's,
    /// then recorded frames of the display's other tiled windows.
    static std::map<uint32_t, Rect> candidateFrames(const OrvaneState& state);

    // Read-outs for tests.
    const std::shared_ptr<platform::Window>& previewPanel() const { return previewPanel_; }
    std::optional<uint32_t> candidateWindowID() const { return candidateWindowID_; }
    bool confirmedWindowDrag() const { return confirmedWindowDrag_; }
    const std::optional<std::pair<uint32_t, DropTarget>>& activeDrop() const { return activeDrop_; }
    bool isStarted() const { return !monitors_.empty(); }
    struct DividerPanel {
        std::shared_ptr<platform::Window> window;
        std::shared_ptr<DividerDragView> view;
    };
    const std::map<std::string, DividerPanel>& dividerPanels() const { return dividerPanels_; }
    std::size_t spareDividerPanelCount() const { return spareDividerPanels_.size(); }
    DividerGuide& dividerGuide() { return *dividerGuide_; }

  private:
    std::optional<std::pair<platform::WindowNumber, Rect>> topNormalWindowUnderPointer();
    std::optional<Rect> liveFrame(platform::WindowNumber window);
    static bool isCentred(const OrvaneState& state, uint32_t window);
    void showPreview(const Rect& rect, bool tab);
    void hidePreview();
    void checkNativeResize(platform::WindowNumber window, const Rect& pressedFrame);
    platform::Point pointerInModel() const;

    Services services_;
    StateProvider state_;
    CommandSink onCommand_;
    std::shared_ptr<platform::Window> previewPanel_;
    std::shared_ptr<ui::View> previewView_;
    std::vector<platform::Subscription> monitors_;
    bool dismisserAdded_ = false;

    std::optional<uint32_t> candidateWindowID_;
    std::optional<platform::Point> candidateInitialOrigin_;
    std::optional<double> candidatePressedAt_;
    std::optional<std::pair<platform::WindowNumber, Rect>> pressedWindow_;
    bool confirmedWindowDrag_ = false;
    std::optional<std::pair<uint32_t, DropTarget>> activeDrop_;
    std::map<std::string, DividerPanel> dividerPanels_;
    std::vector<DividerPanel> spareDividerPanels_;
    std::unique_ptr<DividerGuide> dividerGuide_;
    std::vector<DividerHandle> lastDividerHandles_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    // Written on the main thread, read on the model queue: atomic, not a plain value.
    static std::atomic<double> lastMouseUpAt_;
};

}  // namespace orvane
