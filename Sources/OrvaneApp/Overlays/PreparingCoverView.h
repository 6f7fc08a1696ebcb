#pragma once

#include <memory>

#include "Overlays/TextLabel.h"
#include "SpinnerView.h"
#include "View.h"

namespace orvane {

/// The content of one cover panel: a blurred, dimmed backdrop over the whole screen and, in
/// its middle, a rounded pill with a turning ring and the reason's text. y up.
class PreparingCoverView : public ui::View {
  public:
    PreparingCoverView(ui::ViewRect frame, ui::TextSystem& text, ui::Animator& animator,
                       ui::Color labelColor);

    /// The pill for a label of `labelWidth` points, centred in `bounds` on whole points: its
    /// width is ceil(labelWidth) + 94 (ring, gaps and margins) and its height 60.
    static ui::ViewRect pillFrame(const ui::ViewRect& bounds, double labelWidth);
    static constexpr ui::ViewRect ringFrame{26, 18, 24, 24};

    void setText(std::string text);
    /// Places the backdrop, the pill, the ring and the label for the current bounds and text.
    void layout();
    void startSpinning() { ring_->startSpinning(); }

    ui::View& blur() { return *blur_; }
    ui::View& pill() { return *pill_; }
    TextLabel& label() { return *label_; }
    ui::SpinnerView& ring() { return *ring_; }

  private:
    std::shared_ptr<ui::View> blur_;
    std::shared_ptr<ui::View> pill_;
    std::shared_ptr<TextLabel> label_;
    std::shared_ptr<ui::SpinnerView> ring_;
};

}  // namespace orvane
