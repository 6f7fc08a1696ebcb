#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "Animator.h"
#include "View.h"

namespace orvane::ui {

/// The layer properties a `LayerAnimation` can drive.
enum class LayerProperty { opacity, transform, transformScale, shadowRadius, backgroundColor };

/// What an animation shows outside its active time: `backwards` shows the start value
/// before a delayed start, `forwards` keeps the end value once done (with
/// `removedOnCompletion` false).
enum class FillMode { none, backwards, forwards, both };

/// A number (opacity, radius, scale), a transform or a colour.
using LayerValue = std::variant<double, LayerTransform, Color>;

/// One animation of a view's layer property, from `from` to `to`, starting `delay` seconds
/// after it is added. A spring ignores `duration` and takes its settling time.
struct LayerAnimation {
    LayerProperty property = LayerProperty::opacity;
    LayerValue from = 0.0;
    LayerValue to = 1.0;
    double duration = 0.25;
    Animator::Timing timing = TimingCurve::linear();
    double delay = 0;
    FillMode fillMode = FillMode::none;
    bool removedOnCompletion = true;

    bool fillsBackwards() const {
        return fillMode == FillMode::backwards || fillMode == FillMode::both;
    }
    /// The seconds from start to end once the delay is over.
    double activeDuration() const;
};

/// Animations of views' layers under a key per view, on the animator's clock: each frame
/// writes the property's value into the layer, so the layer always holds what is on screen
/// (the presentation value) and a new animation under the same key starts from there. An
/// animation ends at its `to` value; one that is not removed on completion stays readable
/// under its key until it is replaced or removed. Views are held weakly: a view that goes
/// away ends its animations quietly. Main thread only.
class LayerAnimator {
  public:
    explicit LayerAnimator(Animator& animator)
        : animator_(animator), alive_(std::make_shared<bool>(true)) {}
    ~LayerAnimator() { *alive_ = false; }
    LayerAnimator(const LayerAnimator&) = delete;
    LayerAnimator& operator=(const LayerAnimator&) = delete;

    /// Replaces any animation under `key` on `view`. Without a view nothing happens.
    void add(const std::weak_ptr<View>& view, const std::string& key, LayerAnimation animation);
    /// The animation under `key` on `view` while it runs, waits for its delay or stays
    /// attached after its end; null otherwise.
    const LayerAnimation* animation(const View& view, const std::string& key) const;
    /// Ends the animation under `key` where it is.
    void remove(const View& view, const std::string& key);

    /// The value the layer shows now.
    static LayerValue current(const View& view, LayerProperty property);
    static void set(View& view, LayerProperty property, const LayerValue& value);
    /// `from` + (`to` − `from`) × `progress`, component by component.
    static LayerValue mix(const LayerValue& from, const LayerValue& to, double progress);

  private:
    struct Entry {
        std::weak_ptr<View> view;
        LayerAnimation animation;
        std::uint64_t serial = 0;
        bool done = false;
    };
    static std::string animatorKey(const View& view, const std::string& key);

    Animator& animator_;
    std::map<std::pair<const View*, std::string>, Entry> entries_;
    std::uint64_t nextSerial_ = 1;
    std::shared_ptr<bool> alive_;
};

/// The centre-anchored transform that moves a layer by (dx, dy) (y up) and then scales it
/// by (sx, sy) about its bottom-left corner, for a layer of `width` × `height` points.
LayerTransform originAnchoredTransform(double dx, double dy, double sx, double sy, double width,
                                       double height);

}  // namespace orvane::ui
