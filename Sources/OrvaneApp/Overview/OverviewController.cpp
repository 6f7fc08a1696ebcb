/*
 * Opens, updates and closes the Overview, and builds the view tree of each display. `show` and
 * `reload` lead to `populate`, which lays out the state, reuses or makes panels and fills
 * `stages_` and `strips_`; picture requests start after that, since they need the tile sizes it
 * stores. `hide` fades out and frees the views when the fade ends, while `dismissImmediately`
 * frees them at once. Two counters, `presentation_` and `idleExpiry_`, let a delayed callback
 * notice that a later opening or closing has overtaken it.
 */
#include "Overview/OverviewController.h"

#include "Coordinates.h"
#include "Diagnostics/Perf.h"
#include "Overview/FreezeSwitchView.h"
#include "Overview/OverviewBackdropView.h"
#include "Overview/OverviewLayout.h"
#include "Overview/OverviewScreenFrames.h"

namespace orvane {

std::shared_ptr<OverviewController> OverviewController::make(Services services,
                                                             Callbacks callbacks) {
    auto controller = std::make_shared<OverviewController>(services, std::move(callbacks));
    if (services.pressure) {
        // Registered here rather than in the constructor, because a weak pointer to the controller
        // exists only once `make_shared` has returned.
        std::weak_ptr<OverviewController> weak = controller;
        controller->pressure_ =
            services.pressure->observe([weak](platform::MemoryPressureLevel level) {
                if (auto self = weak.lock()) self->memoryPressure(level);
            });
    }
    return controller;
}

OverviewController::OverviewController(Services services, Callbacks callbacks)
    : services_(services),
      callbacks_(std::move(callbacks)),
      thumbnails_(OverviewCache<SharedSurfaceFrame>::forThisMachine()),
      thumbnailer_(services.thumbnails) {}

OverviewController::~OverviewController() {
    if (captureTask_) captureTask_->cancel();
    if (live_) live_->stopAll();
}

double OverviewController::mainHeight() const {
    return services_.displays.bounds(services_.displays.mainDisplay()).height;
}

// `stages_` is a `std::map`, so the cards come grouped by display in the order of the UUID
// strings. Pages still sliding in are not included.
std::vector<std::shared_ptr<OverviewCardView>> OverviewController::cardViews() const {
    std::vector<std::shared_ptr<OverviewCardView>> views;
    for (const auto& [uuid, stage] : stages_)
        views.insert(views.end(), stage.cards.begin(), stage.cards.end());
    return views;
}

std::vector<uint32_t> OverviewController::shownWindowIDs() const {
    std::vector<uint32_t> ids;
    for (const auto& card : cardViews())
        ids.insert(ids.end(), card->card.windowIDs.begin(), card->card.windowIDs.end());
    return ids;
}

OverviewController::ScreenFrames OverviewController::onScreenFrames(
    const OrvaneState& state) const {
    ScreenFrames frames;
    const double height = mainHeight();
    for (const auto& [window, frame] : OverviewScreenFrames::frames(state))
        frames.emplace(window, ui::toScreen(frame, height));
    return frames;
}

void OverviewController::show(const OrvaneState& state) {
    if (isVisible_) return;
    // Outdates a pending idle timer, so the cache is not emptied under the new opening.
    ++idleExpiry_;
    // Outdates the completion of a closing fade still running. If that fade noted 4, this makes it
    // 5 and the completion frees nothing, even if the Overview has been closed again by then.
    ++presentation_;
    isVisible_ = true;
    const auto displays = Perf::measure("OverviewShow", [&] { return populate(state); });
    fadeInPanels();
    const ScreenFrames frames = onScreenFrames(state);
    // Kept so that `hide` can work out where the cards fly back to.
    shownState_ = state;
    for (const auto& card : cardViews()) card->animateIn(frames);
    std::vector<uint32_t> ids;
    for (const auto& display : displays)
        for (const auto& card : display.cards)
            ids.insert(ids.end(), card.windowIDs.begin(), card.windowIDs.end());
    startThumbnailCapture(ids, false);
}

void OverviewController::fadeInPanels() {
    // From wherever a closing fade left each panel; a new panel starts clear.
    for (const auto& [uuid, panel] : panels_) {
        const auto& window = panel->window();
        // Panels already at full alpha are left alone, so a reload does not restart their fade.
        if (window->isVisible() && window->alpha() < 1)
            services_.overlays.animator.animateAlpha(window, 1, fadeIn, ui::TimingCurve::easeOut());
    }
}

void OverviewController::stopPictures() {
    if (captureTask_) captureTask_->cancel();
    // The object itself stays for the next opening; only its streams stop.
    if (live_) live_->stopAll();
}

void OverviewController::hide() {
    if (!isVisible_) return;
    // Cleared before anything else, so a nested `hide` returns at once and late pictures or live
    // frames are dropped.
    isVisible_ = false;
    finishDrag();
    cancelPaging();
    stopPictures();
    for (const auto& [uuid, panel] : panels_) panel->dropKeyboardSelection();
    const std::uint64_t closing = presentation_;
    ui::Animator& animator = services_.overlays.animator;
    // Groups the card flights and panel fades, so that the one completion below stands for all of
    // them.
    animator.beginTransaction();
    const ScreenFrames frames = shownState_ ? onScreenFrames(*shownState_) : ScreenFrames{};
    bool flew = false;
    // `animateOut` stands left of `||` on purpose: the other way round, the first card that flies
    // would stop the rest from being animated.
    for (const auto& card : cardViews()) flew = card->animateOut(frames) || flew;
    // One flying card is enough to stretch the fade from 0.14 s to 0.26 s for all panels.
    lastFadeOut_ = flew ? fadeOutWithFlights : fadeOut;
    const ui::TimingCurve curve{0.6, 0, 0.9, 0.6};
    for (const auto& [uuid, panel] : panels_)
        animator.animateAlpha(panel->window(), 0, lastFadeOut_, curve);
    // Held strongly: the views go once the fade is over, unless an opening came first.
    animator.commitTransaction([self = shared_from_this(), closing] {
        if (self->presentation_ == closing) self->releaseHiddenViews();
    });
}

// Has no visibility check, so it also cuts short a closing fade that is under way. The flag must
// be false before `releaseHiddenViews`, which does nothing while the Overview is visible.
void OverviewController::dismissImmediately() {
    isVisible_ = false;
    finishDrag();
    cancelPaging();
    stopPictures();
    releaseHiddenViews();
}

void OverviewController::releaseHiddenViews() {
    if (isVisible_) return;
    for (const auto& [uuid, panel] : panels_) {
        // Stops a fade still running on the window before it is taken off screen. The key is built
        // from the window number, so it must match the form the animator uses.
        services_.overlays.animator.cancel("alpha:" + std::to_string(panel->window()->number()));
        panel->window()->orderOut();
        // Lets go of the view tree but keeps the panel for the next opening.
        panel->setRoot(nullptr);
    }
    strips_.clear();
    stages_.clear();
    shownState_.reset();
    adoptedWorkspaceID.reset();
    tilePixelSizes_.clear();
    // With nothing on screen no picture needs protection, which lets the idle trim empty the
    // cache.
    thumbnails_.protect({});
    startIdleExpiry();
}

void OverviewController::startIdleExpiry() {
    // Each call outdates the timers before it. If views are released at 0 s and again at 200 s,
    // the timer due at 300 s finds a newer number and returns, and the one due at 500 s trims.
    const std::uint64_t expiry = ++idleExpiry_;
    std::weak_ptr<OverviewController> weak = weak_from_this();
    services_.overlays.runtime.mainQueue().asyncAfter(delayFromSeconds(idleExpiry), [weak, expiry] {
        auto self = weak.lock();
        if (!self || self->idleExpiry_ != expiry || self->isVisible_) return;
        self->thumbnails_.trim(0);
    });
}

void OverviewController::memoryPressure(platform::MemoryPressureLevel level) {
    const bool normal = level == platform::MemoryPressureLevel::normal;
    // Set before the trim and cleared when the level is normal again. A return to normal brings no
    // dropped picture back; the next requests do.
    thumbnails_.setUnderPressure(!normal);
    if (normal) return;
    thumbnails_.trim(0);
    for (const auto& [uuid, panel] : panels_) panel->releasePicture();
}

// The map owns each panel through a `unique_ptr`, so the reference stays good when other panels
// are added, until `populate` erases this one.
OverviewPanel& OverviewController::panel(const std::string& displayUUID) {
    auto found = panels_.find(displayUUID);
    if (found != panels_.end()) return *found->second;
    std::weak_ptr<OverviewController> weak = weak_from_this();
    auto made = std::make_unique<OverviewPanel>(services_.overlays.windowHost,
                                                services_.overlays.runtime.mainQueue(), [weak] {
                                                    if (auto self = weak.lock()) self->hide();
                                                });
    return *panels_.emplace(displayUUID, std::move(made)).first->second;
}

std::vector<OverviewDisplay> OverviewController::populate(const OrvaneState& state) {
    // A drag or slide refers to the stages that are about to be cleared, so both end first.
    finishDrag();
    cancelPaging();
    std::set<uint32_t> existing;
    for (const auto& [id, window] : state.windows) existing.insert(id);
    // Drops the cached pictures of windows that are no longer in the state.
    thumbnails_.keepOnly(existing);
    strips_.clear();
    stages_.clear();
    shownWorkspaceID_ = state.activeWorkspaceID;
    std::vector<OverviewDisplay> displays = OverviewLayout::layout(state);
    tilePixelSizes_ = tilePixelSizes(displays, services_.displays.screens());

    std::set<std::string> listed;
    for (const auto& display : displays) listed.insert(display.displayUUID);
    // Panels of displays that have gone are hidden and removed; those still listed are reused with
    // their windows.
    for (auto it = panels_.begin(); it != panels_.end();) {
        if (listed.contains(it->first)) {
            ++it;
            continue;
        }
        it->second->window()->orderOut();
        // Not while one of its own events may be running.
        services_.overlays.runtime.mainQueue().async(
            [gone = std::shared_ptr<OverviewPanel>(std::move(it->second))] {});
        it = panels_.erase(it);
    }

    const double height = mainHeight();
    std::weak_ptr<OverviewController> weak = weak_from_this();
    for (const auto& display : displays) {
        const std::string& uuid = display.displayUUID;
        OverviewPanel& shown = panel(uuid);
        shown.onNavigate = [weak, uuid](std::optional<OverviewNavigation::Direction> direction) {
            if (auto self = weak.lock()) self->navigate(uuid, direction);
        };
        shown.onShortcut = [weak](const ui::KeyEvent& event) {
            auto self = weak.lock();
            return self && self->onShortcutKey && self->onShortcutKey(event);
        };
        shown.window()->setFrame(ui::toScreen(display.screen, height));
        const ui::TextSize size{display.screen.width, display.screen.height};
        auto root = buildRoot(display, state, size);
        OverviewStage stage = makeStage(display, state, size);
        root->addSubview(stage.view);
        // The stage was added last and would cover the pills and the freeze switch.
        keepChromeInFront(*root);

        // Remembers the keyboard selection of the old tree, which remains the panel's root until
        // `setRoot` below. It has to be read before that call, and only the key panel's selection
        // is carried over.
        std::optional<uint32_t> selected;
        if (shown.window()->isKey())
            if (OverviewTileView* tile = shown.focusedTile(); tile && tile->keyboardFocused)
                selected = tile->windowID;
        shown.setRoot(root);
        stages_[uuid] = std::move(stage);
        if (selected) {
            for (const auto& card : stages_[uuid].cards) {
                auto tile = std::find_if(card->tiles().begin(), card->tiles().end(),
                                         [&](const auto& t) { return t->windowID == *selected; });
                if (tile == card->tiles().end()) continue;
                // The tile is marked only if it really became first responder. If the window is no
                // longer in this stage, the selection is simply lost.
                if (shown.makeFirstResponder(tile->get())) {
                    (*tile)->keyboardFocused = true;
                    (*tile)->updateBorder();
                }
                selected.reset();
                break;
            }
        }
        if (!shown.window()->isVisible()) {
            // A new panel starts clear, so `fadeInPanels` will pick it up. One already on screen
            // keeps its present alpha.
            shown.window()->setAlpha(0);
            shown.window()->orderFront();
        }
    }
    makePanelUnderPointerKey();
    // Comes last, because it passes on the tile sizes computed above for the new layout.
    live().layoutChanged(existing, tilePixelSizes_);
    return displays;
}

void OverviewController::keepChromeInFront(ui::View& root) {
    // Collected first, because adding a view again changes the list being walked. Adding in the
    // same order keeps their order among themselves.
    std::vector<std::shared_ptr<ui::View>> front;
    for (const auto& view : root.subviews())
        if (dynamic_cast<WorkspaceStripView*>(view.get()) ||
            dynamic_cast<FreezeSwitchView*>(view.get()))
            front.push_back(view);
    for (auto& view : front) root.addSubview(view);
}

std::shared_ptr<ui::View> OverviewController::buildRoot(const OverviewDisplay& display,
                                                        const OrvaneState& state,
                                                        ui::TextSize size) {
    const double W = size.width, H = size.height;
    std::weak_ptr<OverviewController> weak = weak_from_this();
    auto root = std::make_shared<OverviewBackdropView>(ui::ViewRect{0, 0, W, H}, [weak] {
        if (auto self = weak.lock()) self->hide();
    });
    root->onPointerEntered = [weak] {
        if (auto self = weak.lock()) self->makePanelUnderPointerKey();
    };
    const std::string& uuid = display.displayUUID;
    const bool frozen = state.pinnedDisplayUUIDs.contains(uuid);

    auto strip = std::make_shared<WorkspaceStripView>(
        state.workspaces, state.activeWorkspaceID,
        [weak](WorkspaceStripTarget target) {
            auto self = weak.lock();
            if (!self) return;
            // A target without a workspace ID stands for the new-workspace pill.
            if (const std::string* id = target.workspaceID()) {
                if (self->callbacks_.onSwitchWorkspace) self->callbacks_.onSwitchWorkspace(*id);
            } else if (self->callbacks_.onNewWorkspace) {
                self->callbacks_.onNewWorkspace();
            }
        },
        services_.overlays);
    root->addSubview(strip);
    strips_[uuid] = strip;

    // Used when the state does not list this display; otherwise the inset is the distance from the
    // display's top to its visible frame.
    double inset = missingMenuBand;
    for (const auto& info : state.displays)
        if (info.uuid == uuid) {
            inset = info.visibleFrame.y - display.screen.y;
            break;
        }
    const ui::TextSize stripSize = strip->fittingSize();
    // y runs upwards here, so the strip hangs from H. With W 1440, H 900, inset 30 and a 400 × 40
    // strip, x is 520 and y is 900 - 30 - 22 - 40 = 808.
    strip->setFrame({(W - stripSize.width) * 0.5, H - inset - stripGap - stripSize.height,
                     stripSize.width, stripSize.height});

    const std::string& homeID = state.shownWorkspaceID(uuid);
    // Falls back to the ID when no workspace in the state carries it.
    std::string home = homeID;
    for (const auto& workspace : state.workspaces)
        if (workspace.id == homeID) {
            home = workspace.name;
            break;
        }
    const ui::ViewRect s = strip->frame();
    auto freeze = std::make_shared<FreezeSwitchView>(
        frozen, home, W - (s.x + s.width) - 40,
        [weak, uuid, frozen] {
            auto self = weak.lock();
            if (self && self->onToggleFreeze) self->onToggleFreeze(uuid, !frozen);
        },
        services_.overlays);
    const ui::ViewRect f = freeze->frame();
    // Keeps the right edge `freezeInset` from the display's edge and centres the switch on the
    // strip. For a strip at y 808 and 40 high, a switch 24 high gets y 816.
    freeze->setFrame(
        {W - freezeInset - f.width, s.y + s.height / 2 - f.height / 2, f.width, f.height});
    root->addSubview(freeze);
    return root;
}

void OverviewController::reload(const OrvaneState& state, bool afterSwitch) {
    if (!isVisible_) return;
    shownState_ = state;
    std::vector<uint32_t> ids;
    // The pager has already put this workspace's stage on screen, so nothing is rebuilt. The mark
    // is cleared whether it matches or not, so it serves one reload at most.
    const bool adopted = adoptedWorkspaceID && *adoptedWorkspaceID == state.activeWorkspaceID;
    adoptedWorkspaceID.reset();
    if (adopted) {
        // With another slide under way, the pictures wanted are those of its incoming page.
        ids = paging_ ? paging_->windowIDs() : shownWindowIDs();
    } else if (!paging_ && shownWorkspaceID_ && *shownWorkspaceID_ != state.activeWorkspaceID &&
               page(state)) {
        ids = shownWindowIDs();
        // The slide may already be over when `page` returns, so the record is checked before its
        // windows are added.
        if (paging_) {
            const auto incoming = paging_->windowIDs();
            ids.insert(ids.end(), incoming.begin(), incoming.end());
        }
    } else {
        const auto displays = populate(state);
        fadeInPanels();
        // No window frames are passed here, unlike in `show`.
        for (const auto& card : cardViews()) card->animateIn({});
        for (const auto& display : displays)
            for (const auto& card : display.cards)
                ids.insert(ids.end(), card.windowIDs.begin(), card.windowIDs.end());
    }
    startThumbnailCapture(ids, afterSwitch);
}

void OverviewController::makePanelUnderPointerKey() {
    const platform::ScreenPoint p = services_.displays.mouseLocation();
    OverviewPanel* under = nullptr;
    OverviewPanel* first = nullptr;
    for (const auto& [uuid, panel] : panels_) {
        const auto& window = panel->window();
        if (!window->isVisible()) continue;
        if (!first) first = panel.get();
        const platform::ScreenRect r = window->frame();
        // Right and top edges are excluded, so neighbouring panels never both claim the pointer:
        // with one panel ending at x 1440 and the next starting there, x 1440 belongs to the
        // second.
        if (p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height) {
            under = panel.get();
            break;
        }
    }
    // With the pointer over no panel, the first visible one in UUID order takes the keyboard.
    // Nothing is made key when no panel is visible.
    OverviewPanel* chosen = under ? under : first;
    if (chosen && !chosen->window()->isKey()) chosen->window()->makeKey();
    focusEmptyPalette();
}

void OverviewController::focusEmptyPalette() {
    for (const auto& [uuid, panel] : panels_) {
        // Only the key panel's palette may take the focus, and the walk ends there even if its
        // stage has none.
        if (!panel->window()->isKey()) continue;
        auto stage = stages_.find(uuid);
        if (stage != stages_.end() && stage->second.palette)
            stage->second.palette->omnibox().focus();
        return;
    }
}

}  // namespace orvane
