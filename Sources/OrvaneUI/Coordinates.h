#pragma once

#include "Geometry.h"
#include "Model/Rect.h"

namespace orvane::ui {

using orvane::Rect;
using platform::Point;
using platform::ScreenPoint;
using platform::ScreenRect;

/// The one conversion between the model's space (y down from the main display's top-left)
/// and the screens' space (y up from its bottom-left). `mainHeight` is the main display's
/// height; callers read it afresh at each use, since displays change under them.
inline ScreenRect toScreen(const Rect& r, double mainHeight) {
    return {r.x, mainHeight - (r.y + r.height), r.width, r.height};
}
inline Rect toModel(const ScreenRect& r, double mainHeight) {
    return {r.x, mainHeight - (r.y + r.height), r.width, r.height};
}
inline ScreenPoint toScreen(const Point& p, double mainHeight) {
    return {p.x, mainHeight - p.y};
}
inline Point toModel(const ScreenPoint& p, double mainHeight) {
    return {p.x, mainHeight - p.y};
}

}  // namespace orvane::ui
