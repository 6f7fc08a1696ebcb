/*
 * Learns a window's size limits by comparing the size asked for with the size obtained.
 */
#include "Model/SizeConstraints.h"

namespace orvane {

namespace {

void learnAxis(double requested, double actual, double tolerance, std::optional<double>& minimum,
               std::optional<double>& maximum) {
    // With a tolerance of 2, asking for 300 and getting 400 stores a minimum of 400; an older
    // maximum of 350 contradicts it and is dropped.
    if (actual > requested + tolerance) {
        minimum = actual;
        if (maximum && actual > *maximum) maximum.reset();
    } else if (actual < requested - tolerance) {
        maximum = actual;
        if (minimum && actual < *minimum) minimum.reset();
    } else {
        // An obeyed size still drops an older limit that it passes by more than the tolerance.
        if (maximum && actual - tolerance > *maximum) maximum.reset();
        if (minimum && actual + tolerance < *minimum) minimum.reset();
    }
}

}  // namespace

SizeConstraints SizeConstraints::updated(const Rect& requested, const Rect& actual,
                                         double tolerance) const {
    SizeConstraints result = *this;
    learnAxis(requested.width, actual.width, tolerance, result.minWidth, result.maxWidth);
    learnAxis(requested.height, actual.height, tolerance, result.minHeight, result.maxHeight);
    return result;
}

}  // namespace orvane
