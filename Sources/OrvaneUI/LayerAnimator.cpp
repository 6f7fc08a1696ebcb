/*
 * Runs keyed animations of layer properties by giving the animator one linear run over delay plus
 * active time and working out the eased value in each frame. Frames write straight into the view's
 * layer, so when a run ends or is cancelled the last value written stays there. The entries map
 * records which animation holds each view and key, and a serial number ties every completion to
 * the entry it belongs to. The frame callbacks hold views weakly, so an animation does not keep
 * its view alive.
 */
#include "LayerAnimator.h"

#include <cstdio>

namespace orvane::ui {

double LayerAnimation::activeDuration() const {
    if (const auto* spring = std::get_if<Spring>(&timing)) return spring->settlingDuration();
    return duration;
}

std::string LayerAnimator::animatorKey(const View& view, const std::string& key) {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(&view));
    return std::string("layer:") + address + ":" + key;
}

void LayerAnimator::add(const std::weak_ptr<View>& weak, const std::string& key,
                        LayerAnimation animation) {
    auto view = weak.lock();
    if (!view) return;
    // Entries of views that have gone away are dropped here, on the next add for whichever view.
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second.view.expired() ? entries_.erase(it) : std::next(it);
    const auto slot = std::pair<const View*, std::string>{view.get(), key};
    // Tells this animation apart from earlier ones in the same slot, so that a completion from a
    // replaced one cannot erase or alter the new entry.
    const std::uint64_t serial = nextSerial_++;
    const std::string animKey = animatorKey(*view, key);
    // The old animation ends where it is before the new one starts there.
    animator_.cancel(animKey);
    entries_[slot] = Entry{weak, animation, serial, false};

    // Negative times count as zero.
    const double active = std::max(0.0, animation.activeDuration());
    const double delay = std::max(0.0, animation.delay);
    const double total = delay + active;
    auto apply = [weak, animation, delay, active, total](double p) {
        auto v = weak.lock();
        if (!v) return;
        // Turns overall progress back into seconds since the delay ended. With a delay of 0.5 and
        // 0.25 active, p = 0.8 is 0.6 s in, so local is 0.1 and the curve receives 0.1 / 0.25 =
        // 0.4. Before that, local is negative and the layer is left alone unless the animation
        // fills backwards.
        const double local = p * total - delay;
        if (local < 0) {
            if (animation.fillsBackwards()) set(*v, animation.property, animation.from);
            return;
        }
        // Stays 1 once the active time is over, and also when that time is zero, which avoids a
        // division by zero.
        double progress = 1;
        if (local < active && active > 0) {
            // A spring is evaluated in seconds, a curve by its fraction of the active time.
            if (const auto* spring = std::get_if<Spring>(&animation.timing))
                progress = spring->value(local);
            else
                progress = std::get<TimingCurve>(animation.timing).value(local / active);
        }
        set(*v, animation.property, mix(animation.from, animation.to, progress));
    };
    auto completion = [this, alive = std::weak_ptr<bool>(alive_), slot, serial](bool finished) {
        // The completion uses `this`, so it first checks that the LayerAnimator still exists; the
        // destructor sets the flag to false.
        if (auto a = alive.lock(); !a || !*a) return;
        auto it = entries_.find(slot);
        if (it == entries_.end() || it->second.serial != serial) return;
        if (!finished || it->second.animation.removedOnCompletion)
            entries_.erase(it);
        else
            it->second.done = true;
    };
    animator_.animate(animKey, total, TimingCurve::linear(), std::move(apply),
                      std::move(completion));
}

const LayerAnimation* LayerAnimator::animation(const View& view, const std::string& key) const {
    auto it = entries_.find({&view, key});
    // A new view can get the address of one that has gone away; comparing the locked view keeps
    // the old entry from being taken for its own. The returned pointer is valid only until the
    // entry is erased, and is overwritten in place by a new add under the key.
    if (it == entries_.end() || it->second.view.lock().get() != &view) return nullptr;
    return &it->second.animation;
}

void LayerAnimator::remove(const View& view, const std::string& key) {
    animator_.cancel(animatorKey(view, key));
    entries_.erase({&view, key});
}

LayerValue LayerAnimator::current(const View& view, LayerProperty property) {
    const Layer& layer = view.layer();
    switch (property) {
        case LayerProperty::opacity:
            return layer.opacity;
        case LayerProperty::transform:
            return layer.transform;
        case LayerProperty::transformScale:
            // Reads the horizontal scale alone, whereas `set` writes both axes, so animating this
            // property makes an uneven scale uniform.
            return layer.transform.scaleX;
        case LayerProperty::shadowRadius:
            return layer.shadow.radius;
        case LayerProperty::backgroundColor:
            // A layer without a background reads as clear, which gives a fade something to start
            // from.
            return layer.backgroundColor.value_or(Color::clear());
    }
    return 0.0;
}

// A value of the wrong kind for the property leaves that property unchanged.
void LayerAnimator::set(View& view, LayerProperty property, const LayerValue& value) {
    view.updateLayer([&](Layer& layer) {
        switch (property) {
            case LayerProperty::opacity:
                if (auto* d = std::get_if<double>(&value)) layer.opacity = *d;
                break;
            case LayerProperty::transform:
                if (auto* t = std::get_if<LayerTransform>(&value)) layer.transform = *t;
                break;
            case LayerProperty::transformScale:
                if (auto* d = std::get_if<double>(&value))
                    layer.transform.scaleX = layer.transform.scaleY = *d;
                break;
            case LayerProperty::shadowRadius:
                if (auto* d = std::get_if<double>(&value)) layer.shadow.radius = *d;
                break;
            case LayerProperty::backgroundColor:
                if (auto* c = std::get_if<Color>(&value)) layer.backgroundColor = *c;
                break;
        }
    });
}

LayerValue LayerAnimator::mix(const LayerValue& from, const LayerValue& to, double p) {
    // Values of different kinds cannot be blended, so the end value is taken at once; past this
    // line both hold the same kind, which the std::get calls rely on. `p` is not clamped, so a
    // value outside 0 to 1 extrapolates.
    if (p == 1 || from.index() != to.index()) return to;  // exact at the end
    auto m = [p](double a, double b) { return a + (b - a) * p; };
    if (auto* a = std::get_if<double>(&from)) return m(*a, std::get<double>(to));
    if (auto* a = std::get_if<LayerTransform>(&from)) {
        const auto& b = std::get<LayerTransform>(to);
        return LayerTransform{m(a->scaleX, b.scaleX), m(a->scaleY, b.scaleY),
                              m(a->translateX, b.translateX), m(a->translateY, b.translateY)};
    }
    const auto& a = std::get<Color>(from);
    const auto& b = std::get<Color>(to);
    return Color{m(a.red, b.red), m(a.green, b.green), m(a.blue, b.blue), m(a.alpha, b.alpha)};
}

// For a 100 × 40 layer scaled by 0.5 without a move, the translation is (-25, 10). Scaling about
// the centre takes the bottom-left corner from (0, 40) to (25, 30) in y-down units, and the
// translation brings it back to (0, 40).
LayerTransform originAnchoredTransform(double dx, double dy, double sx, double sy, double width,
                                       double height) {
    // A centre-anchored scale s plus translation t maps the bottom-left corner B to
    // C + t + s(B − C); the corner-anchored one maps it to B + d. The drawing space's y
    // grows downward, hence the signs.
    return LayerTransform{sx, sy, dx + (sx - 1) * width / 2, -dy + (1 - sy) * height / 2};
}

}  // namespace orvane::ui
