#pragma once

#include "View.h"

namespace orvane::ui {

/// A one-point rule across its bounds in the separator colour.
class Separator : public View {
  public:
    explicit Separator(ViewRect frame = {}, Color color = Color::black(0.1))
        : View(frame), color_(color) {
        setIgnoresHits(true);
    }
    void setColor(const Color& color) {
        color_ = color;
        setNeedsDisplay();
    }
    void draw(Canvas& canvas) override {
        canvas.fillRect({0, 0, frame().width, frame().height}, color_);
    }

  private:
    Color color_;
};

}  // namespace orvane::ui
