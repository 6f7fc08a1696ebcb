/*
 * Keeps one set of handle windows per display that has a centred, non-floating container. An
 * update closes the sets of displays that dropped out, then places the handles of those whose
 * container frame changed, creating windows on first use. Events reach a CenterResizeHandleView
 * inside the window, whose callbacks add the display's identifier and pass the report on. A shared
 * flag silences these callbacks once this object is gone.
 */
#include "Stage/CenterResizeHandles.h"

#include "Stage/CenterResizeHandleView.h"
#include "Stage/ResizeHandleGeometry.h"
#include "ViewWindowContent.h"

namespace orvane {

CenterResizeHandles::CenterResizeHandles(OverlayContext context, platform::Cursors& cursors,
                                         platform::Pointer& pointer, Callbacks callbacks)
    : context_(context), cursors_(cursors), pointer_(pointer), callbacks_(std::move(callbacks)) {}

// The flag is cleared before the windows close, so a report raised while closing is already
// ignored.
CenterResizeHandles::~CenterResizeHandles() {
    *alive_ = false;
    for (auto& [uuid, panels] : panels_)
        for (auto& [edges, panel] : panels) panel->close();
}

void CenterResizeHandles::update(const std::map<std::string, CentredPane>& staged) {
    // Holds pointers into the caller's map, valid for the length of this call. A container that
    // turns floating is missing here and loses its handles below.
    std::map<std::string, const CentredPane*> kept;
    for (const auto& [uuid, entry] : staged)
        if (!entry.isFloating) kept.emplace(uuid, &entry);

    for (auto it = panels_.begin(); it != panels_.end();) {
        if (kept.count(it->first)) {
            ++it;
            continue;
        }
        // Released, not reused: a display is seldom staged again soon.
        for (auto& [edges, panel] : it->second) panel->close();
        // The remembered frame must go with the windows. If it stayed, a display staged again with
        // the same frame would be taken as unchanged and get no handles.
        placed_.erase(it->first);
        it = panels_.erase(it);
    }

    for (const auto& [uuid, entry] : kept) {
        const Rect& container = entry->containerFrame;
        auto placed = placed_.find(uuid);
        // Compares with the frame last placed, so repeated updates with the same container neither
        // move windows nor change their order.
        if (placed != placed_.end() && placed->second == container) continue;
        placed_[uuid] = container;
        Panels& panels = panels_[uuid];
        for (const ResizeHandleGeometry::Handle& handle :
             ResizeHandleGeometry::handles(container)) {
            // A reference into the map, so a new window is stored at once and found again by its
            // edges in later updates.
            std::shared_ptr<platform::Window>& panel = panels[handle.edges];
            if (!panel) panel = makePanel(uuid, handle.edges);
            const platform::ScreenRect frame = context_.toScreen(handle.frame);
            panel->setFrame(frame);
            // The view gets its size from the converted screen frame, but the container in the
            // coordinates it was staged in, as the resize arithmetic works on that.
            if (auto content = std::dynamic_pointer_cast<ui::ViewWindowContent>(panel->content()))
                if (auto* view = dynamic_cast<CenterResizeHandleView*>(&content->root()))
                    view->place(frame.width, frame.height, container);
            // In table order, so that the corners lie above the sides' ends.
            panel->orderFront();
        }
    }
}

// Builds a handle window without a frame or a container; update supplies both right after.
std::shared_ptr<platform::Window> CenterResizeHandles::makePanel(const std::string& displayUUID,
                                                                 int32_t edges) {
    std::shared_ptr<platform::Window> panel =
        context_.windows.makeHandle({}, platform::WindowLevel::statusBar);
    panel->setHasShadow(false);
    panel->setCollectionBehavior(platform::WindowCollection::canJoinAllSpaces |
                                 platform::WindowCollection::ignoresCycle);
    auto view = std::make_shared<CenterResizeHandleView>(edges, cursors_, pointer_);
    // The callbacks hold a plain pointer to this object and may outlive it if someone else keeps
    // the window. The weak flag is therefore tested first, before callbacks_ is read, and fails
    // both when it is cleared and when it is gone.
    std::weak_ptr<bool> alive = alive_;
    auto live = [alive] {
        auto a = alive.lock();
        return a && *a;
    };
    view->onBegin = [this, live, displayUUID] {
        if (live() && callbacks_.begin) callbacks_.begin(displayUUID);
    };
    view->onChange = [this, live, displayUUID](double width, double height) {
        if (live() && callbacks_.change) callbacks_.change(displayUUID, width, height);
    };
    view->onEnd = [this, live, displayUUID](double width, double height) {
        if (live() && callbacks_.end) callbacks_.end(displayUUID, width, height);
    };
    // The content takes a share of the view, so the view lives on after this function returns.
    panel->setContent(std::make_shared<ui::ViewWindowContent>(view));
    return panel;
}

}  // namespace orvane
