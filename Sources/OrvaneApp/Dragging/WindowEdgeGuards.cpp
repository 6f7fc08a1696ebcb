#include "WindowEdgeGuards.h"

#include "Dragging/EdgeGuardView.h"
#include "Geometry/DragDropGeometry.h"
#include "Geometry/PaneLayoutEngine.h"
#include "ViewWindowContent.h"

namespace orvane {

namespace {
constexpr double edgeTabBarHeight = 30, edgeContainerInset = 4, edgeGap = 10;
constexpr std::int64_t edgeTabBarFromTabs = 2;

// The guard's view follows its panel's size, so all of the band takes the pointer.
void place(const PanelPool::Panel& panel, const platform::ScreenRect& frame) {
    panel->setFrame(frame);
    if (auto content = std::dynamic_pointer_cast<ui::ViewWindowContent>(panel->content()))
        content->root().setFrame({0, 0, frame.width, frame.height});
}
}  // namespace

WindowEdgeGuards::WindowEdgeGuards(OverlayContext context, platform::Cursors& cursors)
    : context_(context), cursors_(cursors), pool_(spareLimit, [this] {
          auto panel = context_.windows.makeHandle({0, 0, 8, 8}, platform::WindowLevel::statusBar);
          panel->setHasShadow(false);
          panel->setIgnoresMouse(false);
          panel->setCollectionBehavior(platform::WindowCollection::canJoinAllSpaces);
          panel->setContent(std::make_shared<ui::ViewWindowContent>(
              std::make_shared<EdgeGuardView>(ui::ViewRect{0, 0, 8, 8}, cursors_)));
          return panel;
      }) {}

WindowEdgeGuards::~WindowEdgeGuards() {
    for (auto& [key, panel] : panels_) panel->close();
}

std::vector<EdgeGuardGeometry::Band> WindowEdgeGuards::bands(
    const OrvaneState& state, const std::set<std::string>& excluded) {
    std::map<uint32_t, Rect> windows;
    std::vector<Rect> areas, dividers;
    const DisplayLayouts layouts = state.activeLayouts();
    for (const DisplayInfo& display : state.displays) {
        if (excluded.contains(display.uuid)) continue;
        auto found = layouts.find(display.uuid);
        if (found == layouts.end()) continue;
        const DisplayLayout& layout = found->second;
        if (layout.mode != DisplayMode::tiled || !layout.rootPane || layout.stagedPaneID())
            continue;
        areas.push_back(display.visibleFrame);
        const ResolvedPaneLayout resolved = PaneLayoutEngine::computeLayout(
            *layout.rootPane, display.visibleFrame, edgeTabBarHeight, edgeContainerInset, edgeGap,
            layout.zoomedPaneID, layout.centeredPaneID, layout.centeredFrame, edgeTabBarFromTabs);
        for (const auto& [window, frame] : resolved.visibleWindowFrames) {
            const WindowRecord* record = state.window(window);
            if (record && (record->isMinimized() || record->isInUserFullScreen())) continue;
            windows[window] = frame;
        }
        if (!layout.zoomedPaneID)
            for (const DividerHandle& handle :
                 DragDropGeometry::dividers(*layout.rootPane, display.visibleFrame, edgeGap))
                dividers.push_back(EdgeGuardGeometry::dividerHitRect(handle));
    }
    return EdgeGuardGeometry::bands(windows, areas, dividers);
}

void WindowEdgeGuards::render(const OrvaneState& state,
                              const std::set<std::string>& excludedDisplays) {
    std::vector<EdgeGuardGeometry::Band> wanted = bands(state, excludedDisplays);
    if (wanted == lastBands_) return;
    lastBands_ = wanted;

    std::set<std::string> keys;
    for (const auto& band : wanted) keys.insert(band.key);
    for (auto it = panels_.begin(); it != panels_.end();) {
        if (keys.contains(it->first)) {
            ++it;
            continue;
        }
        pool_.recycle(std::move(it->second), true);
        it = panels_.erase(it);
    }
    for (const auto& band : wanted) {
        const platform::ScreenRect frame = context_.toScreen(band.frame);
        if (auto shown = panels_.find(band.key); shown != panels_.end()) {
            place(shown->second, frame);
            continue;
        }
        PanelPool::Panel panel = pool_.take();
        place(panel, frame);
        panel->orderFront();
        panels_[band.key] = std::move(panel);
    }
}

}  // namespace orvane
