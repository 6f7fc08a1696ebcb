#pragma once

namespace orvane::showcase {

/// The timing every showcase scene is built from. A scene times each movement by a phase, an
/// interval [a, b] of loop time; a movement's value is a curve of the phase's progress. The
/// curves clamp, so callers pass the raw progress: a movement that comes and goes is the
/// curve of its arrival minus the curve of its departure.

/// The progress of phase [a, b] at time t, (t − a)/(b − a): below 0 before the phase, above
/// 1 after it. REQUIRES: a < b.
double phase(double t, double a, double b);

/// A cubic ease in and out: 0 up to p = 0, 4p³ below 0.5, 1 − (2 − 2p)³/2 up to 1, then 1.
double easeInOut(double p);

/// A damped spring that overshoots once (to about 1.0176 near p = 0.426) and settles:
/// 0 up to p = 0, 1 − e^(−8p)·cos(5p) inside, exactly 1 from p = 1 on.
double spring(double p);

/// A cubic ease out, 1 − (1 − q)³ with q = p clamped to [0, 1].
double easeOut(double p);

}  // namespace orvane::showcase
