#pragma once

#include "View.h"

namespace orvane {

/// The highlight's plate: the tint at 0.2 alpha with a 1.5-pt border at 0.55, round corners.
class PlateView : public ui::View {
  public:
    explicit PlateView(ui::ViewRect frame = {});

    const ui::Color& tint() const { return tint_; }
    void setTint(const ui::Color& tint) { tint_ = tint; }
    void restyle();

  private:
    ui::Color tint_ = ui::Color::systemBlue();
};

}  // namespace orvane
