#pragma once

#include <string>

#include "TextSystem.h"
#include "Theme.h"
#include "View.h"

namespace orvane::ui {

/// A tool tip's panel content: its text wrapped at `maxWidth` on the window background with
/// a thin border, sized to the text. Takes no hits. Main thread.
class ToolTipView final : public View {
  public:
    static constexpr double maxWidth = 300, padding = 6, fontSize = 11;

    ToolTipView(std::string text, TextSystem& text_system, const Theme& theme);

    const std::string& text() const { return text_; }
    void draw(Canvas& canvas) override;

  private:
    Font font() const { return Font{"DejaVu Sans", fontSize, 400}; }
    TextWrapping wrapping() const { return {maxWidth - 2 * padding, 0, TextAlignment::leading}; }

    std::string text_;
    TextSystem& system_;
    const Theme& theme_;
};

}  // namespace orvane::ui
