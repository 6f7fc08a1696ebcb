#pragma once

#include <cstdint>
#include <string_view>

namespace orvane::platform {

/// The keys of a window-list row and the option bits of a window-list query, as the window
/// server spells them, so that row readers are written against the same names everywhere.
namespace WindowList {

inline constexpr std::string_view number = "kCGWindowNumber";
inline constexpr std::string_view layer = "kCGWindowLayer";
inline constexpr std::string_view ownerPID = "kCGWindowOwnerPID";
/// A dictionary with "X", "Y", "Width" and "Height" (points, y down).
inline constexpr std::string_view bounds = "kCGWindowBounds";
inline constexpr std::string_view ownerName = "kCGWindowOwnerName";
inline constexpr std::string_view name = "kCGWindowName";
inline constexpr std::string_view isOnscreen = "kCGWindowIsOnscreen";

/// Every window (no bit set).
inline constexpr std::uint32_t optionAll = 0;
/// On-screen windows only.
inline constexpr std::uint32_t optionOnScreenOnly = 1;
/// On-screen windows above `relativeTo` (with `optionOnScreenOnly`).
inline constexpr std::uint32_t optionOnScreenAboveWindow = 2;
/// On-screen windows below `relativeTo` (with `optionOnScreenOnly`).
inline constexpr std::uint32_t optionOnScreenBelowWindow = 4;
/// Only the window `relativeTo`.
inline constexpr std::uint32_t optionIncludingWindow = 8;
/// Leaves out desktop elements (the desktop picture and icons).
inline constexpr std::uint32_t optionExcludeDesktopElements = 16;

}  // namespace WindowList

}  // namespace orvane::platform
