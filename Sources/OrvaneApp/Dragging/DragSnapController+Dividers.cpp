#include "DragSnapController.h"
#include "Geometry/DragDropGeometry.h"
#include "Geometry/EdgeGuardGeometry.h"
#include "ViewWindowContent.h"

namespace orvane {

namespace {
constexpr double dividerGap = 10;
}  // namespace

std::vector<DividerHandle> DragSnapController::dividerHandles(
    const OrvaneState& state, const std::set<std::string>& excluded) {
    std::vector<DividerHandle> handles;
    const DisplayLayouts layouts = state.activeLayouts();
    for (const DisplayInfo& display : state.displays) {
        if (excluded.contains(display.uuid)) continue;
        auto found = layouts.find(display.uuid);
        if (found == layouts.end()) continue;
        const DisplayLayout& layout = found->second;
        if (layout.mode != DisplayMode::tiled || layout.zoomedPaneID || layout.stagedPaneID() ||
            !layout.rootPane)
            continue;
        auto more = DragDropGeometry::dividers(*layout.rootPane, display.visibleFrame, dividerGap);
        handles.insert(handles.end(), std::make_move_iterator(more.begin()),
                       std::make_move_iterator(more.end()));
    }
    return handles;
}

Rect DragSnapController::dividerPanelFrame(const DividerHandle& handle) {
    // The same area the edge guards leave to the handles.
    return EdgeGuardGeometry::dividerHitRect(handle);
}

void DragSnapController::renderDividers(const OrvaneState& state,
                                        const std::set<std::string>& excludedDisplays) {
    std::vector<DividerHandle> handles = dividerHandles(state, excludedDisplays);
    if (handles == lastDividerHandles_ && dividerPanels_.size() == handles.size()) return;
    lastDividerHandles_ = handles;

    std::set<std::string> ids;
    for (const DividerHandle& handle : handles) ids.insert(handle.splitID);
    for (auto it = dividerPanels_.begin(); it != dividerPanels_.end();) {
        if (ids.contains(it->first)) {
            ++it;
            continue;
        }
        it->second.window->orderOut();
        spareDividerPanels_.push_back(std::move(it->second));
        it = dividerPanels_.erase(it);
    }

    OverlayContext& overlay = services_.overlay;
    for (const DividerHandle& handle : handles) {
        const platform::ScreenRect frame = overlay.toScreen(dividerPanelFrame(handle));
        const ui::ViewRect content{0, 0, frame.width, frame.height};
        if (auto shown = dividerPanels_.find(handle.splitID); shown != dividerPanels_.end()) {
            shown->second.window->setFrame(frame);
            shown->second.view->place(content, handle);
            continue;
        }
        if (!spareDividerPanels_.empty()) {
            DividerPanel panel = std::move(spareDividerPanels_.back());
            spareDividerPanels_.pop_back();
            panel.window->setFrame(frame);
            panel.view->place(content, handle);
            panel.window->orderFront();
            dividerPanels_[handle.splitID] = std::move(panel);
            continue;
        }
        DividerPanel panel;
        panel.window = overlay.windows.makeHandle(frame, platform::WindowLevel::statusBar);
        panel.window->setHasShadow(false);
        panel.window->setIgnoresMouse(false);
        panel.window->setCollectionBehavior(platform::WindowCollection::canJoinAllSpaces);
        std::weak_ptr<bool> alive = alive_;
        panel.view = std::make_shared<DividerDragView>(
            content, handle, *dividerGuide_,
            DividerDragView::Environment{overlay.animator, services_.cursors, overlay.theme,
                                         [this] { return pointerInModel(); }},
            [this, alive](const std::string& splitID, double ratio) {
                if (auto a = alive.lock(); a && *a)
                    onCommand_(commands::ResizePane{splitID, ratio});
            });
        panel.window->setContent(std::make_shared<ui::ViewWindowContent>(panel.view));
        panel.window->orderFront();
        dividerPanels_[handle.splitID] = std::move(panel);
    }
}

void DragSnapController::clearDividers() {
    for (auto& [id, panel] : dividerPanels_) {
        panel.window->orderOut();
        panel.window->close();
    }
    dividerPanels_.clear();
}

}  // namespace orvane
