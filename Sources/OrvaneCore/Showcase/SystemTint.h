#pragma once

namespace orvane::showcase {

/// The named system colours the scenes paint windows and dots with; the views resolve each
/// for the appearance shown.
enum class SystemTint { blue, purple, orange, green, pink, gray, teal, red, yellow, indigo, mint };

}  // namespace orvane::showcase
