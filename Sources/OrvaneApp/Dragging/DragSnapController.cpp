#include "DragSnapController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Geometry/DragDropGeometry.h"
#include "Geometry/PaneLayoutEngine.h"
#include "Reducer/StateReducer+Queries.h"
#include "ViewWindowContent.h"
#include "WindowList.h"
#include "Windows/ListedWindow.h"

namespace orvane {

std::atomic<double> DragSnapController::lastMouseUpAt_{-std::numeric_limits<double>::infinity()};

namespace {
constexpr double tabBarHeight = 30, containerInset = 4, gap = 10;
constexpr std::int64_t tabBarFromTabs = 2;

bool containsInclusive(const Rect& r, double x, double y) {
    return r.x <= x && x <= r.x + r.width && r.y <= y && y <= r.y + r.height;
}
}  // namespace

DragSnapController::DragSnapController(Services services, StateProvider state,
                                       CommandSink onCommand)
    : services_(std::move(services)),
      state_(std::move(state)),
      onCommand_(std::move(onCommand)),
      dividerGuide_(std::make_unique<DividerGuide>(services_.overlay, services_.transients)) {}

DragSnapController::~DragSnapController() {
    *alive_ = false;
    monitors_.clear();
    if (previewPanel_) previewPanel_->close();
    for (auto& [id, panel] : dividerPanels_) panel.window->close();
    for (auto& panel : spareDividerPanels_) panel.window->close();
}

void DragSnapController::start() {
    stop();
    services_.transients.start(services_.monitors);
    if (!dismisserAdded_) {
        dismisserAdded_ = true;
        std::weak_ptr<bool> alive = alive_;
        services_.transients.add([this, alive] {
            auto a = alive.lock();
            if (a && *a && previewPanel_ && previewPanel_->isVisible()) previewPanel_->orderOut();
        });
    }
    using Type = platform::InputEvent::Type;
    std::weak_ptr<bool> alive = alive_;
    Scheduler& main = services_.overlay.runtime.mainQueue();
    auto install = [&](Type type, std::function<void(const platform::InputEvent&)> handle) {
        auto monitor = services_.monitors.addGlobalMonitor(
            platform::maskOf(type), [&main, alive, handle](const platform::InputEvent& event) {
                main.async([alive, handle, event] {
                    if (auto a = alive.lock(); a && *a) handle(event);
                });
            });
        if (monitor) monitors_.push_back(std::move(*monitor));
    };
    install(Type::leftMouseDown, [this](const platform::InputEvent&) { handleMouseDown(); });
    install(Type::leftMouseDragged,
            [this](const platform::InputEvent& event) { handleMouseDragged(event); });
    install(Type::leftMouseUp, [this](const platform::InputEvent&) { handleMouseUp(); });
}

void DragSnapController::stop() {
    monitors_.clear();
    hidePreview();
    clearDividers();
}

platform::Point DragSnapController::pointerInModel() const {
    return ui::toModel(services_.pointer.location(), services_.overlay.mainHeight());
}

std::optional<std::pair<platform::WindowNumber, Rect>>
DragSnapController::topNormalWindowUnderPointer() {
    // A press read late finds a window being dragged still moving: reading the list takes
    // a while, and the pointer read before it may already lie outside the frame the list
    // then gives. The pointer is read on both sides of the list, the later reading tried
    // first; a window under either was under the pointer while the list was read.
    const platform::Point before = pointerInModel();
    const platform::PlistArray rows =
        services_.windowList(platform::WindowList::optionOnScreenOnly |
                                 platform::WindowList::optionExcludeDesktopElements,
                             0);
    const platform::Point after = pointerInModel();
    for (const platform::Point& p : {after, before}) {
        for (const platform::PlistValue& row : rows) {
            const auto listed = ListedWindow::fromRow(row);
            if (!listed || listed->layer != 0 || listed->pid == services_.ownPid) continue;
            if (containsInclusive(listed->bounds, p.x, p.y))
                return std::pair{listed->id, listed->bounds};
        }
        if (before == after) break;
    }
    return std::nullopt;
}

std::optional<Rect> DragSnapController::liveFrame(platform::WindowNumber window) {
    const platform::PlistArray rows =
        services_.windowList(platform::WindowList::optionIncludingWindow, window);
    if (rows.empty()) return std::nullopt;
    const platform::PlistValue* bounds = rows.front().find(platform::WindowList::bounds);
    return bounds ? ListedWindow::rectangle(*bounds) : std::nullopt;
}

bool DragSnapController::isCentred(const OrvaneState& state, uint32_t window) {
    for (const auto& [display, layout] : state.activeLayouts()) {
        if (!layout.centeredPaneID || !layout.rootPane) continue;
        auto leaf = PaneLayoutEngine::findLeaf(*layout.centeredPaneID, *layout.rootPane);
        if (const PaneLeaf* l = leaf ? leaf->leafIfAny() : nullptr;
            l && std::find(l->windowIDs.begin(), l->windowIDs.end(), window) != l->windowIDs.end())
            return true;
    }
    return false;
}

void DragSnapController::handleMouseDown() {
    confirmedWindowDrag_ = false;
    activeDrop_.reset();
    candidateWindowID_.reset();
    candidateInitialOrigin_.reset();
    hidePreview();

    auto pressed = topNormalWindowUnderPointer();
    if (!pressed) return;
    pressedWindow_ = pressed;
    // A staged window is remembered for the release check but never snaps.
    if (isCentred(state_(), pressed->first)) return;
    candidateWindowID_ = pressed->first;
    candidateInitialOrigin_ = platform::Point{pressed->second.x, pressed->second.y};
    candidatePressedAt_ = services_.overlay.now();
}

std::map<uint32_t, Rect> DragSnapController::candidateFrames(const OrvaneState& state) {
    std::map<uint32_t, Rect> frames;
    const Workspace* active = state.workspace(state.activeWorkspaceID);
    if (!active) return frames;
    auto layouts = active->layoutsByTopology.find(state.currentTopology().rawValue);
    if (layouts == active->layoutsByTopology.end()) return frames;
    for (const DisplayInfo& display : state.displays) {
        auto layout = layouts->second.find(display.uuid);
        if (layout == layouts->second.end() || layout->second.mode != DisplayMode::tiled) continue;
        const DisplayLayout& l = layout->second;
        if (l.rootPane) {
            const ResolvedPaneLayout resolved = PaneLayoutEngine::computeLayout(
                *l.rootPane, display.visibleFrame, tabBarHeight, containerInset, gap,
                l.zoomedPaneID, l.centeredPaneID, l.centeredFrame, tabBarFromTabs);
            for (const auto& [window, frame] : resolved.visibleWindowFrames) frames[window] = frame;
        }
        const std::string& shown = state.shownWorkspaceID(display.uuid);
        for (const auto& [id, record] : state.windows)
            if (record.workspaceID == shown && record.displayUUID == display.uuid &&
                !record.isFloating)
                frames.emplace(record.id, record.frame);
    }
    return frames;
}

void DragSnapController::handleMouseDragged(const platform::InputEvent& event) {
    if (!candidateWindowID_ || !candidateInitialOrigin_) return;
    const uint32_t candidate = *candidateWindowID_;
    if (!confirmedWindowDrag_) {
        if (candidatePressedAt_ &&
            services_.overlay.now() - *candidatePressedAt_ > candidateWindow) {
            candidateWindowID_.reset();
            return;
        }
        auto live = liveFrame(candidate);
        if (!live) return;
        if (std::abs(live->x - candidateInitialOrigin_->x) < confirmDistance &&
            std::abs(live->y - candidateInitialOrigin_->y) < confirmDistance)
            return;
        confirmedWindowDrag_ = true;
    }

    const OrvaneState state = state_();
    const Workspace* active = state.workspace(state.activeWorkspaceID);
    if (!active || !active->layoutsByTopology.contains(state.currentTopology().rawValue)) {
        hidePreview();
        return;
    }
    const bool option = (event.modifiers & platform::ModifierFlag::option) != 0;
    const platform::Point p = pointerInModel();
    auto target =
        DragDropGeometry::resolveDrop(p.x, p.y, candidate, option, candidateFrames(state));
    if (!target) {
        activeDrop_.reset();
        hidePreview();
        return;
    }
    activeDrop_ = std::pair{candidate, *target};
    showPreview(target->previewRect, target->kind.isTab());
}

void DragSnapController::handleMouseUp() {
    lastMouseUpAt_.store(services_.overlay.now(), std::memory_order_relaxed);
    const auto drop = activeDrop_;
    const auto pressed = pressedWindow_;
    pressedWindow_.reset();
    confirmedWindowDrag_ = false;
    candidateWindowID_.reset();
    candidateInitialOrigin_.reset();
    activeDrop_.reset();
    hidePreview();

    std::weak_ptr<bool> alive = alive_;
    Scheduler& main = services_.overlay.runtime.mainQueue();
    if (drop) {
        const auto& [dragged, target] = *drop;
        OrvaneCommand command;
        const auto pane = StateReducer::paneID(target.targetWindowID, state_());
        if (target.kind.isTab())
            command = commands::TabWindow{dragged, target.targetWindowID};
        else if (target.splitEdge && pane)
            command = commands::SplitPaneWithWindow{dragged, *pane, *target.splitEdge};
        else
            command = commands::TileWindow{dragged, target.targetWindowID,
                                           target.kind.axis().value_or(SplitAxis::horizontal)};
        main.asyncAfter(delayFromSeconds(dropDelay), [this, alive, command] {
            if (auto a = alive.lock(); a && *a) onCommand_(command);
        });
        return;
    }
    if (pressed)
        main.asyncAfter(delayFromSeconds(resizeCheckDelay), [this, alive, pressed] {
            if (auto a = alive.lock(); a && *a) checkNativeResize(pressed->first, pressed->second);
        });
}

void DragSnapController::checkNativeResize(platform::WindowNumber window,
                                           const Rect& pressedFrame) {
    auto live = liveFrame(window);
    if (!live) return;
    if (std::abs(live->width - pressedFrame.width) < resizeTolerance &&
        std::abs(live->height - pressedFrame.height) < resizeTolerance &&
        std::abs(live->x - pressedFrame.x) < resizeTolerance &&
        std::abs(live->y - pressedFrame.y) < resizeTolerance)
        return;
    const OrvaneState state = state_();
    const WindowRecord* record = state.window(window);
    if (!record) return;
    if (services_.isNativeFullScreen && services_.isNativeFullScreen(window, record->pid)) return;
    const double cx = live->x + live->width / 2, cy = live->y + live->height / 2;
    for (const DisplayInfo& display : state.displays) {
        if (!containsInclusive(display.frame, cx, cy)) continue;
        // Only the first display holding the centre is asked.
        const Workspace* active = state.workspace(state.activeWorkspaceID);
        if (!active) return;
        auto layouts = active->layoutsByTopology.find(state.currentTopology().rawValue);
        if (layouts == active->layoutsByTopology.end()) return;
        auto layout = layouts->second.find(display.uuid);
        if (layout != layouts->second.end() && layout->second.mode == DisplayMode::tiled)
            onCommand_(commands::HandleNativeWindowResize{window, *live});
        return;
    }
}

platform::ScreenRect DragSnapController::previewFrame(const Rect& target, double mainHeight) {
    return {target.x + 6, mainHeight - (target.y + target.height) + 6,
            std::max(target.width - 12, 40.0), std::max(target.height - 12, 40.0)};
}

void DragSnapController::showPreview(const Rect& rect, bool tab) {
    if (!previewPanel_) {
        previewPanel_ = services_.overlay.windows.makeWindow({}, platform::WindowLevel::floating);
        previewPanel_->setHasShadow(false);
        previewPanel_->setIgnoresMouse(true);
        previewPanel_->setCollectionBehavior(platform::WindowCollection::canJoinAllSpaces |
                                             platform::WindowCollection::fullScreenAuxiliary);
        previewView_ = std::make_shared<ui::View>();
        previewView_->setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
        previewView_->updateLayer([](ui::Layer& layer) {
            layer.cornerRadius = 12;
            layer.borderWidth = 2;
            layer.masksToBounds = true;
            layer.backgroundBlurRadius = 20;
        });
        previewPanel_->setContent(std::make_shared<ui::ViewWindowContent>(previewView_));
        previewView_->noteBuilt();
    }
    const ui::Color accent = services_.overlay.theme.accent().value_or(ui::Color::systemBlue());
    const ui::Color border = (tab ? ui::Color::systemBlue() : accent).withAlpha(0.75);
    previewView_->updateLayer([&](ui::Layer& layer) {
        layer.borderColor = border;
        layer.backgroundColor = border.withAlpha(0.18);
    });
    const platform::ScreenRect frame = previewFrame(rect, services_.overlay.mainHeight());
    previewPanel_->setFrame(frame);
    previewView_->setFrame({0, 0, frame.width, frame.height});
    previewPanel_->orderFront();
}

void DragSnapController::hidePreview() {
    if (previewPanel_ && previewPanel_->isVisible()) previewPanel_->orderOut();
}

}  // namespace orvane
