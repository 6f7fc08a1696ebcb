#pragma once

#include <functional>
#include <optional>

#include "Animator.h"
#include "View.h"

namespace orvane::ui {

/// A ring of three quarters of a circle turning clockwise once every `period` seconds, on
/// the animator's frames while it spins. `onTick` runs after each turn step so the owner can
/// present its window. Main thread only.
class SpinnerView : public View {
  public:
    struct Style {
        Color color = Color::black(0.85);
        double lineWidth = 3;
        /// The ring's inset inside the view on each side.
        double inset = 1.25;
        double period = 0.9;
    };

    SpinnerView(Animator& animator, Style style, ViewRect frame = {});

    /// Starts turning; while it turns already, changes nothing.
    void startSpinning();
    void stopSpinning();
    bool isSpinning() const { return ticks_.isActive(); }
    /// The turn in radians, clockwise on screen, at the last frame.
    double angle() const { return angle_; }
    void setStyle(const Style& style);

    std::function<void()> onTick;

    void draw(Canvas& canvas) override;

  private:
    Animator& animator_;
    Style style_;
    std::optional<double> startedAt_;
    double angle_ = 0;
    platform::Subscription ticks_;
};

}  // namespace orvane::ui
