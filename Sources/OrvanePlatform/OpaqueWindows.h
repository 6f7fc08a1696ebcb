#pragma once

#include <cstdint>
#include <memory>

#include "Window.h"

namespace orvane::platform {

/// A window host that can make windows whose content covers them whole and opaque (a
/// full-screen picture): drawn at the screen's own depth over the content's backdrop,
/// without blending with what lies below, which costs the screen far less a frame. What the
/// content leaves clear shows as the backdrop. Such a window shows no earlier than with its
/// first picture, so it never appears blank. Hosts that can implement it beside
/// `WindowHost`; callers ask through `makeOpaqueWindow` below. Main thread.
class OpaqueWindows {
  public:
    virtual ~OpaqueWindows() = default;
    /// A new hidden opaque window at `frame` and `level`.
    virtual std::shared_ptr<Window> makeOpaqueWindow(const ScreenRect& frame,
                                                     std::int32_t level) = 0;
};

/// `host`'s opaque window where it makes them, else an ordinary one.
inline std::shared_ptr<Window> makeOpaqueWindow(WindowHost& host, const ScreenRect& frame,
                                                std::int32_t level) {
    if (auto* opaque = dynamic_cast<OpaqueWindows*>(&host))
        return opaque->makeOpaqueWindow(frame, level);
    return host.makeWindow(frame, level);
}

}  // namespace orvane::platform
