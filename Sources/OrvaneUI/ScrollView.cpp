/*
 * Creates the clip view at the frame's size and makes it follow later resizes.
 */
#include "ScrollView.h"

namespace orvane::ui {

ScrollView::ScrollView(ViewRect frame)
    : View(frame), clip_(std::make_shared<ClipView>(ViewRect{0, 0, frame.width, frame.height})) {
    clip_->setAutoresizingMask(Autoresizing::width | Autoresizing::height);
    addSubview(clip_);
}

}  // namespace orvane::ui
