/*
 * Maps time to progress and progress to an eased value; phase leaves its result unbounded, and the
 * curves do the limiting.
 */
#include "ShowcaseCurves.h"

#include <algorithm>
#include <cmath>

namespace orvane::showcase {

double phase(double t, double a, double b) {
    return (t - a) / (b - a);
}

double easeInOut(double p) {
    if (p <= 0) return 0;
    if (p > 1) return 1;
    if (p < 0.5) return 4 * p * p * p;
    const double q = 2 - 2 * p;
    return 1 - q * q * q / 2;
}

double spring(double p) {
    if (p <= 0) return 0;
    // Just below p = 1 the formula gives about 0.9999, so this line closes the last gap and a
    // finished movement rests at exactly 1.
    if (p >= 1) return 1;
    return 1 - std::exp(-8 * p) * std::cos(5 * p);
}

double easeOut(double p) {
    const double q = 1 - std::clamp(p, 0.0, 1.0);
    return 1 - q * q * q;
}

}  // namespace orvane::showcase
