#pragma once

#include <memory>

#include "ClipView.h"

namespace orvane::ui {

/// A clip view filling the bounds and the scrolling switches its owner sets. Scrollers are
/// overlays that X never shows for long, so none is drawn; the switches are kept for the
/// owners that read them. Main thread.
class ScrollView : public View {
  public:
    explicit ScrollView(ViewRect frame = {});

    ClipView& contentView() { return *clip_; }
    View* documentView() const { return clip_->documentView(); }
    void setDocumentView(std::shared_ptr<View> document) {
        clip_->setDocumentView(std::move(document));
    }

    bool hasVerticalScroller = true;
    bool hasHorizontalScroller = false;
    bool verticalElasticity = true;
    bool horizontalElasticity = false;

  private:
    std::shared_ptr<ClipView> clip_;
};

}  // namespace orvane::ui
