/*
 * Builds and moves the windows that cover the displays during a swipe. In each stage a clipping
 * root view holds a strip, and the strip holds the outgoing picture with the incoming one beside
 * it, so that shifting the strip slides both. `buildStages` lays out the views, `installOutgoing`
 * fills in the captured pictures and brings the windows to the front, and `applyProgress` places
 * the strips. The windows come from two pools, one opaque and one clear, with at most one window
 * per display in each.
 */
#include "Animation/LayerPictures.h"
#include "Diagnostics/Perf.h"
#include "OpaqueWindows.h"
#include "Swipe/InteractiveSwipeController.h"
#include "Swipe/SwipeCoverContent.h"

namespace orvane {

namespace {

/// `frame`'s surface as a layer's contents, aspect-filled by the layer, without a copy.
void show(ui::View& view, const SharedSurfaceFrame& frame) {
    // A frame without a surface empties the layer, just as a null frame does.
    view.updateLayer([&](ui::Layer& layer) {
        layer.contents = frame && frame->surface()
                             ? LayerPictures::image(frame, frame->width(), frame->height())
                             : nullptr;
        layer.contentsGravity = ui::ContentsGravity::resizeAspectFill;
    });
}

void shift(ui::View& view, double x) {
    view.updateLayer([x](ui::Layer& layer) { layer.transform = ui::LayerTransform{1, 1, x, 0}; });
}

// One key per display and purpose: a later animation or cancel for the same strip has to use the
// same string.
std::string stripKey(const std::string& displayUUID) {
    return "swipe.strip:" + displayUUID;
}
std::string oldKey(const std::string& displayUUID) {
    return "swipe.old:" + displayUUID;
}

}  // namespace

void InteractiveSwipeController::Stage::showOutgoing(SharedSurfaceFrame picture) {
    show(*old, picture);
    // The frame is kept as well as shown, because `completeFinishingGesture` may carry it into the
    // next gesture.
    oldPicture = std::move(picture);
}

void InteractiveSwipeController::Stage::showIncoming(SharedSurfaceFrame picture) {
    // There is no incoming view when the swipe has no workspace to go to.
    if (!incoming) return;
    show(*incoming, picture);
    incomingPicture = std::move(picture);
}

// Takes the display's window from the chosen pool, or makes it on first use, and moves it if the
// display's frame has changed. It does not bring the window to the front.
std::shared_ptr<platform::Window> InteractiveSwipeController::overlayWindow(
    const std::string& displayUUID, const platform::ScreenRect& frame, bool clear) {
    auto& kept = clear ? clearPool : pool;
    std::shared_ptr<platform::Window> window;
    if (auto pooled = kept.find(displayUUID); pooled != kept.end()) {
        window = pooled->second;
    } else {
        auto& windows = services_.context.windows;
        window = clear ? windows.makeWindow(frame, coverLevel)
                       : platform::makeOpaqueWindow(windows, frame, coverLevel);
        window->setIgnoresMouse(true);
        window->setHasShadow(false);
        window->setCollectionBehavior(coverCollection);
        // The next build must leave the new window out; one still running is forgotten.
        requests.clear();
        requestsTask = nullptr;
        kept.emplace(displayUUID, window);
    }
    if (window->frame() != frame) window->setFrame(frame);
    return window;
}

// Returns, by display, the tasks of incoming pictures still being unpacked; their views stay empty
// until `runBeginTask` fills them. Pinned displays get no stage. The windows are not shown yet,
// since the outgoing pictures are still to come.
std::map<std::string, SharedFrameTask> InteractiveSwipeController::buildStages(
    const Target& target) {
    auto interval = Perf::begin("SwipeStages");
    const std::set<std::string> frozen =
        callbacks.pinnedDisplays ? callbacks.pinnedDisplays() : std::set<std::string>{};
    std::map<std::string, SharedSwipePicture> destinations;
    if (target.toWorkspaceID) {
        if (const auto* frames = cache.frames(*target.toWorkspaceID)) destinations = *frames;
    }

    std::map<std::string, SharedFrameTask> pending;
    platform::DisplayServer& displays = services_.context.displays;
    for (const auto& screen : displays.screens()) {
        if (!screen.screenNumber) continue;
        std::optional<std::string> uuid = displays.uuidString(*screen.screenNumber);
        if (!uuid || uuid->empty() || frozen.count(*uuid)) continue;
        auto window = overlayWindow(*uuid, screen.frame);
        const double width = screen.frame.width, height = screen.frame.height;
        const ui::ViewRect whole{0, 0, width, height};

        auto stage = std::make_shared<Stage>();
        stage->window = window;
        stage->width = width;
        stage->root = std::make_shared<ui::View>(whole);
        stage->root->updateLayer([](ui::Layer& layer) { layer.masksToBounds = true; });
        stage->strip = std::make_shared<ui::View>(whole);
        stage->old = std::make_shared<ui::View>(whole);
        stage->old->updateLayer([](ui::Layer& layer) {
            layer.contentsGravity = ui::ContentsGravity::resizeAspectFill;
        });
        stage->strip->addSubview(stage->old);

        if (target.toWorkspaceID) {
            // On a display 1500 points wide, a swipe to the left puts the incoming view at x 1500,
            // so that a strip shift of -1500 brings it to 0. A swipe to the right puts it at
            // -1500.
            const double beside = direction == SwipeDirection::left ? width : -width;
            stage->incoming = std::make_shared<ui::View>(ui::ViewRect{beside, 0, width, height});
            auto destination = destinations.find(*uuid);
            // The workspace's own picture comes first, then the wallpaper, then nothing. Either
            // picture goes through `pending` if its frame is not at hand.
            if (destination != destinations.end() && destination->second &&
                !destination->second->frame()) {
                pending.emplace(*uuid, takeDestination(destination->second));
                stage->showIncoming(nullptr);
            } else if (destination != destinations.end() && destination->second) {
                stage->showIncoming(destination->second->frame());
            } else if (auto wallpaper = wallpapers.find(*uuid); wallpaper != wallpapers.end() &&
                                                                wallpaper->second &&
                                                                !wallpaper->second->frame()) {
                pending.emplace(*uuid, takeDestination(wallpaper->second));
                stage->showIncoming(nullptr);
            } else {
                stage->showIncoming(wallpaper == wallpapers.end() || !wallpaper->second
                                        ? nullptr
                                        : wallpaper->second->frame());
            }
            stage->strip->addSubview(stage->incoming);
        }
        stage->root->addSubview(stage->strip);
        stage->root->noteBuilt();
        stages.insert_or_assign(*uuid, std::move(stage));
    }
    // A carried cover is still on screen even if no stage was built here.
    coverIsUp = !stages.empty() || carried.has_value();
    Perf::end("SwipeStages", interval);
    return pending;
}

void InteractiveSwipeController::installOutgoing(const FrameTable& pictures) {
    auto interval = Perf::begin("SwipeInstallOutgoing");
    ui::Animator& animator = services_.context.animator;
    for (auto& [displayUUID, stage] : stages) {
        auto picture = pictures.find(displayUUID);
        // Without a picture the stage is not marked as having an outgoing one, which moves it to a
        // clear window below and holds back the early switch in `runBeginTask`.
        if (picture == pictures.end()) continue;
        stage->showOutgoing(picture->second);
        // Over the display whatever the strip's place, then into the strip's slot.
        animator.cancel(oldKey(displayUUID));
        // The fingers may have moved the strip while the capture ran. With the strip at -300 the
        // old view starts at +300, exactly over the display, and then eases to 0 so that it
        // catches up with the strip.
        shift(*stage->old, -stripShift(stage->width));
        // Black is set only together with a picture; on a stage without one it would fill the
        // clear window.
        stage->root->updateLayer(
            [](ui::Layer& layer) { layer.backgroundColor = ui::Color::black(); });
        stage->hasOutgoing = true;
    }
    // A window keeps what it showed (a carried cover's picture, which is the outgoing one
    // again) until its new stage is drawn with its picture.
    for (auto& [displayUUID, stage] : stages) {
        if (!stage->hasOutgoing) {
            // An opaque window would show black around the destination.
            if (stage->window->isVisible()) stage->window->orderOut();
            // Only the window is exchanged; the stage keeps its views, so the incoming picture and
            // the strip's position carry on.
            stage->window = overlayWindow(displayUUID, stage->window->frame(), true);
        }
        stage->window->setContent(std::make_shared<SwipeCoverContent>(stage, stage->root));
        // A pooled window may still have the opacity an earlier fade left it with.
        stage->window->setAlpha(1);
        stage->window->orderFront();
    }
    for (auto& [displayUUID, stage] : stages) {
        if (!stage->hasOutgoing) continue;
        // Held weakly, so that a running animation does not keep the view of a finished stage
        // alive.
        std::weak_ptr<ui::View> old = stage->old;
        animator.animateValue(oldKey(displayUUID), stage->old->layer().transform.translateX, 0,
                              outgoingCatchUp, ui::TimingCurve::easeOut(), [old](double x) {
                                  if (auto view = old.lock()) shift(*view, x);
                              });
    }
    Perf::end("SwipeInstallOutgoing", interval);
}

// Moves the strips to where `progress` puts them: at once while the fingers lead, or animated from
// their present place, so that letting go causes no jump.
void InteractiveSwipeController::applyProgress(bool animated, double duration,
                                               ui::Animator::Timing timing) {
    ui::Animator& animator = services_.context.animator;
    for (auto& [displayUUID, stage] : stages) {
        const double to = stripShift(stage->width);
        if (!animated) {
            // An animation still running would overwrite the direct shift at its next step.
            animator.cancel(stripKey(displayUUID));
            shift(*stage->strip, to);
            continue;
        }
        std::weak_ptr<ui::View> strip = stage->strip;
        animator.animateValue(stripKey(displayUUID), stage->strip->layer().transform.translateX, to,
                              duration, timing, [strip](double x) {
                                  if (auto view = strip.lock()) shift(*view, x);
                              });
    }
}

// Drops the windows, wallpapers and cached pictures of displays that are gone. A window is hidden
// before it leaves its pool, because a stage may still hold it and keep it alive.
void InteractiveSwipeController::forgetDisplaysExcept(const std::set<std::string>& connected) {
    for (auto* kept : {&pool, &clearPool})
        for (auto window = kept->begin(); window != kept->end();) {
            if (connected.count(window->first)) {
                ++window;
                continue;
            }
            window->second->orderOut();
            window = kept->erase(window);
        }
    std::erase_if(wallpapers, [&](const auto& entry) { return !connected.count(entry.first); });
    cache.keepDisplays(connected);
}

}  // namespace orvane
