#include "TimingCurve.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace orvane::ui {
namespace {

double bezier(double s, double p1, double p2) {
    const double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

double slope(double s, double p1, double p2) {
    const double u = 1 - s;
    return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
}

}  // namespace

double TimingCurve::value(double t) const {
    t = std::clamp(t, 0.0, 1.0);
    if (t == 0 || t == 1) return t;
    // x(s) is monotonic for control x in [0, 1]: bisection always converges; Newton speeds it.
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 100; ++i) {
        const double x = bezier(s, x1_, x2_) - t;
        if (std::fabs(x) < 1e-15) break;
        if (x > 0)
            hi = s;
        else
            lo = s;
        const double d = slope(s, x1_, x2_);
        double next = d > 1e-12 ? s - x / d : (lo + hi) / 2;
        if (next <= lo || next >= hi) next = (lo + hi) / 2;
        if (next == s) break;
        s = next;
    }
    return bezier(s, y1_, y2_);
}

double Spring::value(double t) const {
    if (t <= 0) return 0;
    const double w0 = std::sqrt(stiffness / mass);
    const double zeta = damping / (2 * std::sqrt(stiffness * mass));
    // Displacement from the target starts at -1 with the given velocity.
    const double x0 = -1, v0 = initialVelocity;
    double x;
    if (zeta < 1) {
        const double wd = w0 * std::sqrt(1 - zeta * zeta);
        x = std::exp(-zeta * w0 * t) *
            (x0 * std::cos(wd * t) + (v0 + zeta * w0 * x0) / wd * std::sin(wd * t));
    } else if (zeta == 1) {
        x = std::exp(-w0 * t) * (x0 + (v0 + w0 * x0) * t);
    } else {
        const double r = w0 * std::sqrt(zeta * zeta - 1);
        const double r1 = -zeta * w0 + r, r2 = -zeta * w0 - r;
        const double c2 = (v0 - r1 * x0) / (r2 - r1);
        const double c1 = x0 - c2;
        x = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
    }
    return 1 + x;
}

double Spring::settlingDuration() const {
    // A pure function of the four parameters, costly (some 60,000 evaluations) and asked for
    // every animation: each spring's answer is kept. The program uses a handful of springs.
    static std::mutex lock;
    static std::map<std::tuple<double, double, double, double>, double> known;
    const auto key = std::tuple{mass, stiffness, damping, initialVelocity};
    {
        std::lock_guard guard(lock);
        if (auto found = known.find(key); found != known.end()) return found->second;
    }
    // The last time the spring is outside the band: found coarsely over a minute, then to a
    // tenth of a millisecond within the coarse step after it.
    auto outside = [&](double t) { return std::fabs(value(t) - 1) >= 0.001; };
    double last = 0;
    for (int i = 0; i <= 60000; ++i)
        if (outside(i * 1e-3)) last = i * 1e-3;
    double settled = last + 1e-3;
    for (int i = 1; i <= 10; ++i) {
        const double t = last + i * 1e-4;
        if (outside(t)) settled = t + 1e-4;
    }
    const double duration = std::min(settled, last + 1e-3);
    std::lock_guard guard(lock);
    if (known.size() < 256) known.emplace(key, duration);
    return duration;
}

}  // namespace orvane::ui
