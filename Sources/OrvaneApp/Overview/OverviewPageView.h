#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Bitmap.h"
#include "View.h"

namespace orvane {

/// The view of one Overview page. While the fingers slide it, it shows a picture of itself
/// taken once when the slide begins, instead of drawing every card at every step: the
/// cards are hidden meanwhile, and a press that lands on the sliding page is taken and
/// ignored to its release. Main thread only.
class OverviewPageView : public ui::View {
  public:
    using View::View;

    /// Takes the picture at `scale` pixels per point and hides the subviews; again while
    /// frozen does nothing.
    void freeze(double scale);
    /// Shows the subviews again and drops the picture.
    void thaw();
    bool isFrozen() const { return picture_.has_value(); }

    void draw(ui::Canvas& canvas) override;
    bool mouse(const ui::MouseEvent& event) override;

  private:
    bool holding_ = false;
    std::optional<ui::Bitmap> picture_;
    std::vector<std::weak_ptr<ui::View>> hidden_;
};

}  // namespace orvane
