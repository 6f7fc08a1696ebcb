#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "View.h"

namespace orvane::ui {

/// The moving window onto a larger document view: its bounds origin is the document point
/// shown at its top-left (it is flipped, and so must its document view be). Every change of
/// that origin, by a call or a wheel step, tells the bounds observers at once. X has no
/// scroll phases or momentum: a wheel step scrolls `wheelStep` points. Main thread.
class ClipView : public View {
  public:
    static constexpr double wheelStep = 40;

    explicit ClipView(ViewRect frame = {});

    View* documentView() const { return document_.get(); }
    /// Replaces the document view; it sits at the clip's origin.
    void setDocumentView(std::shared_ptr<View> document);
    ViewPoint origin() const { return {bounds().x, bounds().y}; }
    /// Shows the document from `origin`, clamped so that no room shows past its end.
    void scrollTo(ViewPoint origin);
    /// Scrolls the least that brings `rect` (document space) into view; true when it moved.
    bool scrollToVisible(const ViewRect& rect);

    std::uint64_t addBoundsObserver(std::function<void()> observer);
    void removeBoundsObserver(std::uint64_t token);

    std::optional<ViewRect> visibleRectOf(const View& child) const override;
    bool scrollWheel(const MouseEvent& event) override;

  private:
    std::shared_ptr<View> document_;
    std::map<std::uint64_t, std::function<void()>> observers_;
    std::uint64_t nextToken_ = 1;
};

}  // namespace orvane::ui
