#pragma once

#include <string_view>

#include "PixelBuffer.h"
#include "TextSystem.h"
#include "Theme.h"

namespace orvane::ui {

/// The picture of the status item where a system tray shows it as an icon: the title in the
/// theme's label colour, as much of it as fits, cut at its tail so the workspace's number
/// stays. Main thread (the text system's).
class StatusIconPicture {
  public:
    static constexpr double padding = 4;

    StatusIconPicture(TextSystem& text, const Theme& theme) : text_(text), theme_(theme) {}

    /// The width that shows all of `title` at `height` pixels.
    int width(std::string_view title, int height) const;
    /// The icon at `width` × `height` pixels; `opaque` fills the background where the
    /// tray cannot show translucent pixels.
    platform::PixelBuffer draw(std::string_view title, int width, int height, bool opaque) const;

  private:
    Font font(int height) const;

    TextSystem& text_;
    const Theme& theme_;
};

}  // namespace orvane::ui
