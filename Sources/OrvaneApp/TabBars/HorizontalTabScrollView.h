#pragma once

#include <functional>
#include <memory>

#include "View.h"

namespace orvane {

/// The scrolling row of tabs: one document view moved sideways under a clip, never
/// vertically, with its ends faded where more tabs lie beyond them.
class HorizontalTabScrollView : public ui::View {
  public:
    struct ScrollEvent {
        double deltaX = 0, deltaY = 0;
        bool hasMomentumPhase = false;
        /// The gesture's phase is ended or cancelled.
        bool phaseEnded = false;
    };

    HorizontalTabScrollView(ui::ViewRect frame, std::function<void(double)> onScrollOffsetChange);

    ui::View* documentView() const { return document_.get(); }
    void setDocumentView(std::shared_ptr<ui::View> document);
    /// The clip's origin: how far the row is scrolled.
    double offset() const { return offset_; }
    /// Scrolls the clip to `x` (kept within what the row can scroll) and reports it.
    void scrollTo(double x);
    /// How far the row reaches beyond the strip.
    double overflow() const;
    /// Turns of the wheel and swipes: horizontal ones scroll; vertical ones and a row that
    /// fits are ignored. True when the event was taken.
    bool scrollWheel(const ScrollEvent& event);
    void updateEdgeFadeMask();

  private:
    void placeDocument();

    std::shared_ptr<ui::View> document_;
    std::function<void(double)> onScrollOffsetChange_;
    double offset_ = 0;
};

}  // namespace orvane
