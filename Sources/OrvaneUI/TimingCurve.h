#pragma once

namespace orvane::ui {

/// A cubic Bézier timing curve from (0, 0) to (1, 1) through two control points. `value`
/// solves x(s) = t for s to full double precision (Newton steps guarded by bisection), so
/// values at a virtual time are exact enough to compare with literals.
class TimingCurve {
  public:
    constexpr TimingCurve(double x1, double y1, double x2, double y2)
        : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}

    static constexpr TimingCurve linear() { return {0, 0, 1, 1}; }
    static constexpr TimingCurve easeIn() { return {0.42, 0, 1, 1}; }
    static constexpr TimingCurve easeOut() { return {0, 0, 0.58, 1}; }
    static constexpr TimingCurve easeInEaseOut() { return {0.42, 0, 0.58, 1}; }
    static constexpr TimingCurve defaultCurve() { return {0.25, 0.1, 0.25, 1}; }

    /// Progress at time fraction `t` (clamped to 0...1).
    double value(double t) const;

  private:
    double x1_, y1_, x2_, y2_;
};

/// A damped spring from 0 to 1, evaluated in closed form.
struct Spring {
    double mass = 1;
    double stiffness = 100;
    double damping = 10;
    /// In units of the whole distance per second.
    double initialVelocity = 0;

    /// Progress at `t` seconds (may overshoot 1).
    double value(double t) const;
    /// When the spring stays within 0.001 of its target, with a tenth of a millisecond's
    /// precision; callers end the animation there.
    double settlingDuration() const;
};

}  // namespace orvane::ui
