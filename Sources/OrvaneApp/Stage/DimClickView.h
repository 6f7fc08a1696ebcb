#pragma once

#include <functional>

#include "View.h"

namespace orvane {

/// The dim panel's content: a dark veil over the display that reports every press, the
/// first one too, so a click counts while another application is active.
class DimClickView : public ui::View {
  public:
    /// The veil's two coats, a translucent dark one and black over it.
    static constexpr double veilAlpha = 0.6;
    static constexpr double blackAlpha = 0.34;

    explicit DimClickView(ui::ViewRect frame = {});
    bool mouse(const ui::MouseEvent& event) override;

    std::function<void()> onClick;
};

}  // namespace orvane
