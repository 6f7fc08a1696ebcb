#pragma once

#include "AttributedText.h"
#include "View.h"

namespace orvane::ui {

/// A non-editable line of attributed text, left-aligned and vertically centred, cut at the
/// tail with "…" when it does not fit. Takes no hits. Main thread.
class AttributedLabel : public View {
  public:
    AttributedLabel(ViewRect frame, TextSystem& text) : View(frame), system_(text) {
        setIgnoresHits(true);
    }

    const AttributedText& text() const { return text_; }
    void setText(AttributedText text) {
        if (text == text_) return;
        text_ = std::move(text);
        setNeedsDisplay();
    }
    /// The text's natural width.
    double textWidth() const { return text_.width(system_); }

    void draw(Canvas& canvas) override {
        text_.draw(system_, canvas, {0, 0, frame().width, frame().height});
    }

  private:
    TextSystem& system_;
    AttributedText text_;
};

}  // namespace orvane::ui
