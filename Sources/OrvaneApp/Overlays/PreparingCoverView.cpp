/*
 * Builds a backdrop and a pill holding a ring and a label, then sizes them from the text. The
 * constructor creates the parts and their styling, but the pill and label get their real frames in
 * layout, which setText runs after storing the new text. There the label's measured width decides
 * the pill's width, and pillFrame centres the result in the bounds.
 */
#include "PreparingCoverView.h"

#include <cmath>

namespace orvane {

namespace {
constexpr double coverPillHeight = 60;
constexpr double labelLeft = 64;
}  // namespace

PreparingCoverView::PreparingCoverView(ui::ViewRect frame, ui::TextSystem& text,
                                       ui::Animator& animator, ui::Color labelColor)
    : View(frame) {
    blur_ = std::make_shared<ui::View>(ui::ViewRect{0, 0, frame.width, frame.height});
    blur_->setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
    blur_->updateLayer([](ui::Layer& layer) {
        layer.backgroundColor = ui::Color::black(0.28);
        layer.backgroundBlurRadius = 30;
    });
    addSubview(blur_);

    pill_ = std::make_shared<ui::View>();
    pill_->updateLayer([](ui::Layer& layer) {
        layer.backgroundColor = ui::Color{0.12, 0.12, 0.13, 0.78};
        // Half of coverPillHeight, which makes the pill's ends full half circles; a change of
        // height needs a new radius.
        layer.cornerRadius = 30;
        layer.masksToBounds = true;
        layer.backgroundBlurRadius = 20;
    });
    addSubview(pill_);

    ring_ = std::make_shared<ui::SpinnerView>(
        animator, ui::SpinnerView::Style{labelColor.withAlpha(0.85), 3, 1.25, 0.9}, ringFrame);
    pill_->addSubview(ring_);

    label_ = std::make_shared<TextLabel>(ui::ViewRect{}, text);
    label_->setFont(ui::Font{"DejaVu Sans", 20, 500});
    label_->setTextColor(labelColor);
    pill_->addSubview(label_);
    noteBuilt();
}

ui::ViewRect PreparingCoverView::pillFrame(const ui::ViewRect& bounds, double labelWidth) {
    // The 64 is labelLeft and the 30 is the margin after the text. In 1920 by 1080 bounds a label
    // 120.4 wide gives 121 + 94 = 215, so x is 852.5 rounded to 853 and y is 510.
    const double width = std::ceil(labelWidth) + 64 + 30;
    return {std::round((bounds.width - width) / 2),
            std::round((bounds.height - coverPillHeight) / 2), width, coverPillHeight};
}

void PreparingCoverView::setText(std::string text) {
    label_->setText(std::move(text));
    layout();
}

void PreparingCoverView::layout() {
    blur_->setFrame({0, 0, frame().width, frame().height});
    const ui::TextSize size = label_->naturalSize();
    pill_->setFrame(pillFrame(bounds(), size.width));
    ring_->setFrame(ringFrame);
    label_->setFrame({labelLeft, std::round((coverPillHeight - size.height) / 2),
                      std::ceil(size.width), size.height});
    setNeedsDisplay();
}

}  // namespace orvane
