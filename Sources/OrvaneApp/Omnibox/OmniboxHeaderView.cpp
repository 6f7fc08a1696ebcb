/*
 * Shows a section title in one reusable label, which is moved and refilled each time the header is
 * given a new title and frame.
 */
#include "Omnibox/OmniboxHeaderView.h"

#include <cmath>

namespace orvane {

OmniboxHeaderView::OmniboxHeaderView(const OmniboxStyle& style, const OmniboxContext& context)
    : style_(style), label_(std::make_shared<TextLabel>(ui::ViewRect{}, context.text)) {
    setFlipped(true);
    setIgnoresHits(true);
    label_->setFont({"DejaVu Sans", 11, 600});
    label_->setTextColor(context.color("secondaryLabelColor"));
    addSubview(label_);
}

void OmniboxHeaderView::show(const std::string& title, const ui::ViewRect& frame) {
    noteBuilt();
    setFrame(frame);
    label_->setText(title);
    // The label is inset by leadingInset + 4 on both sides; in a header 24 high its top is
    // round(4.5) = 5.
    label_->setFrame({style_.leadingInset + 4, std::round((frame.height - 15) / 2),
                      frame.width - 2 * style_.leadingInset - 8, 15});
}

}  // namespace orvane
