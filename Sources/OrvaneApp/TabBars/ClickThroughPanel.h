#pragma once

#include <cstdint>
#include <memory>

#include "Window.h"

namespace orvane {

/// The panel of every bar, tray and placeholder: borderless, non-activating, clear, without
/// a shadow, on every Space. It never becomes the key window (nothing here asks it to).
struct ClickThroughPanel {
    static std::shared_ptr<platform::Window> make(platform::WindowHost& host,
                                                  const platform::ScreenRect& frame,
                                                  std::int32_t level);
};

}  // namespace orvane
