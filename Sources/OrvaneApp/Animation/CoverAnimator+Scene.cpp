// The cover's scene and the flight played on it: the lift, the travel and the fades.

#include <cmath>

#include "Animation/CoverAnimator.h"
#include "Animation/CoverContent.h"
#include "Animation/LayerPictures.h"
#include "Overlays/IconRaster.h"

namespace orvane {

namespace {

// Joins every space, stays put while spaces change and shows beside full-screen windows.
constexpr std::uint32_t coverCollection = platform::WindowCollection::canJoinAllSpaces |
                                          platform::WindowCollection::stationary |
                                          platform::WindowCollection::fullScreenAuxiliary;

ui::ViewPoint centre(const ui::ViewRect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

ui::ViewRect around(ui::ViewPoint c, double width, double height) {
    return {c.x - width / 2, c.y - height / 2, width, height};
}

// Builds a view whose contents are stretched to its bounds, whatever the picture's pixel size. The
// view takes over the image passed in.
std::shared_ptr<ui::View> fullLayer(const ui::ViewRect& bounds, ui::SharedImage contents,
                                    double opacity) {
    auto view = std::make_shared<ui::View>(bounds);
    view->updateLayer([&](ui::Layer& layer) {
        layer.contents = std::move(contents);
        layer.contentsGravity = ui::ContentsGravity::resize;
        layer.opacity = opacity;
    });
    return view;
}

void setOpacity(ui::View& view, double opacity) {
    view.updateLayer([opacity](ui::Layer& layer) { layer.opacity = opacity; });
}

// Keeps the view's present size, just as resizeAroundCentre keeps its present centre. Position and
// size can therefore be animated by two independent runs on one view, in either order within a
// frame.
void moveCentre(ui::View& view, ui::ViewPoint c) {
    view.setFrame(around(c, view.frame().width, view.frame().height));
}

void resizeAroundCentre(ui::View& view, double width, double height) {
    view.setFrame(around(centre(view.frame()), width, height));
}

}  // namespace

// Flips the model's y down into the cover's y up and makes the origin the display's own corner. On
// a display at (0, 900) that is 900 high, a window at y 1000 with height 200 gets y = 900 - (1000
// - 900) - 200 = 600.
ui::ViewRect CoverAnimator::coverRect(const Rect& r, const Rect& display) {
    return {r.x - display.x, display.height - (r.y - display.y) - r.height, r.width, r.height};
}

// Takes the scales of all screens into account, not just that of the display being covered.
double CoverAnimator::iconScale() const {
    std::vector<double> scales;
    for (const auto& screen : context_.displays.screens())
        scales.push_back(screen.backingScaleFactor);
    return IconRaster::screenScale(scales);
}

std::shared_ptr<ui::View> CoverAnimator::frameLayer(const ui::ViewRect& frame) const {
    // Resolved with the theme's current appearance, so light and dark both come out right.
    const ui::Color background = context_.theme.color("windowBackgroundColor")
                                     .value_or(ui::Color{0.93, 0.93, 0.93, 1})
                                     .withAlpha(0.94);
    const ui::Color border = context_.labelColor().withAlpha(0.14);
    auto view = std::make_shared<ui::View>(frame);
    view->updateLayer([&](ui::Layer& layer) {
        layer.cornerRadius = frameCornerRadius;
        layer.masksToBounds = true;
        layer.borderWidth = 1;
        layer.backgroundColor = background;
        layer.borderColor = border;
    });
    return view;
}

// Builds the views bottom to top, since the order of the addSubview calls is the stacking order.
// Opacities set here are what a layer shows when no animation drives it. The picture is created at
// 0, the value its lift ends on, so the caller has to add the lift before it presents the scene.
std::shared_ptr<CenterAnimator::Scene> CoverAnimator::makeScene(const Rect& display,
                                                                const Pictures& pictures,
                                                                const Rect& at,
                                                                const ui::SharedImage& icon,
                                                                bool backdropShown) {
    const platform::ScreenRect screenFrame = context_.toScreen(display);
    if (!cover_) {
        cover_ = context_.windows.makeWindow(screenFrame, coverLevel);
        cover_->setHasShadow(false);
        cover_->setIgnoresMouse(true);
        cover_->setCollectionBehavior(coverCollection);
    }
    // The window is shared by all displays, so a scene on another display, or one whose frame
    // changed, has to move it first.
    if (cover_->frame() != screenFrame) cover_->setFrame(screenFrame);

    const double width = display.width, height = display.height;
    const ui::ViewRect whole{0, 0, width, height};
    auto scene = std::make_shared<Scene>();
    scene->window = cover_;
    scene->display = display;
    scene->root = std::make_shared<ui::View>(whole);
    scene->root->updateLayer([](ui::Layer& layer) { layer.masksToBounds = true; });

    auto rest = LayerPictures::image(pictures.rest, width, height);
    scene->root->addSubview(fullLayer(whole, rest, 1));
    scene->pictures = pictures;
    // Without a rest picture there is no blur, and the backdrop view stays in place with nothing
    // to draw.
    scene->blur =
        pictures.rest ? LayerPictures::blurredBitmap(*pictures.rest, width, blurRadius) : nullptr;
    // Stretched back to the picture's size once, so that every frame paints it pixel for
    // pixel instead of filtering it up again.
    if (scene->blur) {
        // The copy has the rest's exact pixel size, which CoverContent::measure demands before it
        // blends both in one pass. If this bitmap can't be made, the blur stays as it was returned
        // and, unless the sizes happen to match, the ground is painted layer by layer.
        auto full = std::make_shared<ui::Bitmap>(pictures.rest->width(), pictures.rest->height());
        if (!full->empty()) {
            ui::Canvas canvas(*full);
            LayerPictures::paint(
                canvas.cairo(), *scene->blur,
                {0, 0, static_cast<double>(full->width()), static_cast<double>(full->height())}, 1);
            // The drawing has to be in the bitmap's bytes before the blur is handed on, because
            // CoverContent reads those bytes directly.
            canvas.flush();
            scene->blur = std::move(full);
        }
    }
    scene->backdrop = fullLayer(whole, LayerPictures::stretched(scene->blur, width, height),
                                backdropShown ? backdropOpacity : 0);
    scene->root->addSubview(scene->backdrop);
    scene->dim = std::make_shared<ui::View>(whole);
    scene->dim->updateLayer([&](ui::Layer& layer) {
        layer.backgroundColor = ui::Color::black();
        layer.opacity = backdropShown ? dimOpacity : 0;
    });
    scene->root->addSubview(scene->dim);
    // The view stays null when there is no picture to fade; play tests for that before it adds the
    // animation.
    if (pictures.fading) {
        scene->fading = fullLayer(whole, LayerPictures::image(pictures.fading, width, height), 1);
        scene->root->addSubview(scene->fading);
    }
    if (pictures.appearing) {
        scene->appearing =
            fullLayer(whole, LayerPictures::image(pictures.appearing, width, height), 0);
        scene->root->addSubview(scene->appearing);
    }

    const ui::ViewRect target = coverRect(at, display);
    scene->frame = frameLayer(target);
    scene->root->addSubview(scene->frame);

    // The icon keeps this size throughout a flight: play animates its position but gives it no
    // bounds animation.
    scene->icon = std::make_shared<ui::View>(around(centre(target), iconPoints, iconPoints));
    const double scale = iconScale();
    std::shared_ptr<const ui::Bitmap> raster =
        icon ? IconRaster::rasterize(*icon, iconPoints, scale) : nullptr;
    scene->icon->updateLayer([&](ui::Layer& layer) {
        if (raster) layer.contents = std::make_shared<ui::Image>(iconPoints, iconPoints, raster);
        layer.contentsGravity = ui::ContentsGravity::resizeAspect;
    });
    scene->root->addSubview(scene->icon);

    scene->picture = fullLayer(whole, LayerPictures::image(pictures.container, width, height), 0);
    scene->root->addSubview(scene->picture);

    // The content locks the scene each time it draws instead of owning it. The scene owns the
    // window and the window owns its content, so a strong reference here would close a cycle.
    cover_->setContent(std::make_shared<CoverContent>(scene));
    // The callback holds the window weakly, so the subscription stored in the scene doesn't extend
    // the window's life. A window that is ordered out is skipped.
    std::weak_ptr<platform::Window> weak = cover_;
    scene->presenting = context_.animator.onFrame(0, [weak](double) {
        if (auto window = weak.lock(); window && window->isVisible()) window->display();
    });
    lastScene_ = scene;
    return scene;
}

// Runs `set` through the shared animator under a key of its own. With a delay of 0.072 and a
// duration of 0.36 the total is 0.432: at progress 0.5 the elapsed time is 0.216, so the curve is
// asked for (0.216 - 0.072) / 0.36 = 0.4.
void CoverAnimator::animate(const std::string& key, double delay, double duration,
                            const ui::TimingCurve& curve, std::function<void(double)> set) {
    const double total = delay + duration;
    // One linear run over the delay and the animation: until the delay is over the value
    // stays at its start, so a delayed animation shows its first value from the outset.
    context_.animator.animate(
        "centre:" + key, total, ui::TimingCurve::linear(),
        [delay, duration, total, curve, set = std::move(set)](double progress) {
            const double elapsed = progress * total;
            // The end is set exactly, with no rounding left over from the division. It is tested
            // first so that an animation of zero duration still reaches its last value.
            if (progress >= 1) return set(1);
            if (elapsed <= delay || duration <= 0) return set(0);
            set(curve.value((elapsed - delay) / duration));
        });
}

// Crossfades the window's picture into the plain frame, with the icon following half a lift later.
// For a duration of 0.12 the icon runs from 0.06 to 0.18, so it is still fading in after the other
// two are done. Both play and beginResize use this, and each clears the recorded list beforehand.
void CoverAnimator::liftAnimations(Scene& scene, double duration) {
    // Held weakly, so a run that outlasts its scene finds no view and does nothing.
    std::weak_ptr<ui::View> picture = scene.picture, frame = scene.frame, icon = scene.icon;
    auto opacity = [](std::weak_ptr<ui::View> weak, double from, double to) {
        return [weak, from, to](double p) {
            if (auto view = weak.lock()) setOpacity(*view, from + (to - from) * p);
        };
    };
    animate("picture.opacity", 0, duration, fadeTiming, opacity(picture, 1, 0));
    record({"picture", "opacity", {1}, {0}, 0, duration});
    animate("frame.opacity", 0, duration, fadeTiming, opacity(frame, 0, 1));
    record({"frame", "opacity", {0}, {1}, 0, duration});
    animate("icon.opacity", duration / 2, duration, fadeTiming, opacity(icon, 0, 1));
    record({"icon", "opacity", {0}, {1}, duration / 2, duration});
}

void CoverAnimator::present(Scene& scene) {
    // The window is reused and land leaves it at alpha 0 and ordered out, so both have to be
    // undone. Drawing at once puts the first frame up before the caller goes on.
    scene.window->setAlpha(1);
    scene.window->orderFront();
    scene.window->display();
}

// Sets up the whole flight, shows its first frame, then lets the real change happen behind the
// cover. At normal speed L is 0.12, T is 0.36 and D is 0.6 × 0.12 = 0.072, so the travel ends at
// 0.432 seconds.
void CoverAnimator::play(const Move& move, const Pictures& pictures,
                         const std::function<void()>& apply) {
    const double s = slowMotion();
    const double L = liftDuration * s, T = travelDuration * s, D = travelDelayShare * L;
    // False only when the move says the backdrop is hidden both before and after. If it is shown
    // at both ends nothing animates it below, and the opacity makeScene gives it here is what
    // stays.
    const bool backdropShown = !move.backdrop || move.backdrop->before || move.backdrop->after;
    auto scene = makeScene(move.display.frame, pictures, move.to, move.icon, backdropShown);

    added_.clear();
    liftAnimations(*scene, L);

    const ui::ViewRect from = coverRect(move.from, move.display.frame);
    const ui::ViewRect to = coverRect(move.to, move.display.frame);
    // The centres are interpolated apart from the sizes, so the frame grows or shrinks around a
    // point that travels in a straight line.
    const ui::ViewPoint c0 = centre(from), c1 = centre(to);
    std::weak_ptr<ui::View> frame = scene->frame, icon = scene->icon;
    auto position = [c0, c1](std::weak_ptr<ui::View> weak) {
        return [weak, c0, c1](double p) {
            if (auto view = weak.lock())
                moveCentre(*view, {c0.x + (c1.x - c0.x) * p, c0.y + (c1.y - c0.y) * p});
        };
    };
    animate("frame.position", D, T, travelTiming, position(frame));
    record({"frame", "position", {c0.x, c0.y}, {c1.x, c1.y}, D, T});
    animate("frame.bounds", D, T, travelTiming, [frame, from, to](double p) {
        if (auto view = frame.lock())
            resizeAroundCentre(*view, from.width + (to.width - from.width) * p,
                               from.height + (to.height - from.height) * p);
    });
    record({"frame", "bounds", {from.width, from.height}, {to.width, to.height}, D, T});
    animate("icon.position", D, T, travelTiming, position(icon));
    record({"icon", "position", {c0.x, c0.y}, {c1.x, c1.y}, D, T});

    // The dim and the blurred backdrop: each from and to its shown opacity or nothing.
    std::optional<std::pair<bool, bool>> shown;
    // Without explicit backdrop states the direction decides: centring goes from hidden to shown,
    // and the way back from shown to hidden. Equal states leave `shown` empty and the two layers
    // untouched.
    if (!move.backdrop)
        shown = std::pair{!move.centring, move.centring};
    else if (move.backdrop->before != move.backdrop->after)
        shown = std::pair{move.backdrop->before, move.backdrop->after};
    if (shown) {
        for (auto [name, view, o] : {std::tuple{"dim", scene->dim, dimOpacity},
                                     std::tuple{"backdrop", scene->backdrop, backdropOpacity}}) {
            // Both layers share the same pair of states but have their own full opacity: on the
            // way out the dim goes from 0 to 0.34 while the backdrop goes from 0 to 0.6.
            const double a = shown->first ? o : 0, b = shown->second ? o : 0;
            std::weak_ptr<ui::View> weak = view;
            animate(std::string(name) + ".opacity", 0, T + D, fadeTiming, [weak, a, b](double p) {
                if (auto v = weak.lock()) setOpacity(*v, a + (b - a) * p);
            });
            record({name, "opacity", {a}, {b}, 0, T + D});
        }
    }
    if (scene->fading) {
        std::weak_ptr<ui::View> weak = scene->fading;
        // At normal speed this lasts 0.12 + 0.4 × 0.36 = 0.264 seconds, so the windows are gone
        // well before the frame arrives.
        animate("fading.opacity", 0, L + 0.4 * T, fadeTiming, [weak](double p) {
            if (auto v = weak.lock()) setOpacity(*v, 1 - p);
        });
        record({"fading", "opacity", {1}, {0}, 0, L + 0.4 * T});
    }
    if (scene->appearing) {
        std::weak_ptr<ui::View> weak = scene->appearing;
        // Starts halfway through the travel and ends with it: at normal speed from 0.252 to 0.432
        // seconds.
        animate("appearing.opacity", D + 0.5 * T, 0.5 * T, fadeTiming, [weak](double p) {
            if (auto v = weak.lock()) setOpacity(*v, p);
        });
        record({"appearing", "opacity", {0}, {1}, D + 0.5 * T, 0.5 * T});
    }

    // The cover has to be on screen before the change is applied, or the real windows would be
    // seen jumping.
    present(*scene);
    if (apply) apply();

    std::weak_ptr<bool> alive = alive_;
    // Copied, because the delayed call runs after this function has returned and `move` is only a
    // reference here.
    auto hasLanded = move.hasLanded;
    context_.runtime.mainQueue().asyncAfter(delayFromSeconds(D + T),
                                            [this, alive, scene, hasLanded] {
                                                // The flag is tested before `this` is touched, as
                                                // the animator may be destroyed during the travel.
                                                // The captured scene keeps its views alive until the
                                                // landing.
                                                if (auto a = alive.lock(); a && *a)
                                                    land(scene, hasLanded, mediaTime());
                                            });
}

}  // namespace orvane
