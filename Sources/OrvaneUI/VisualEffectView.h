#pragma once

#include "View.h"

namespace orvane::ui {

/// A frosted surface as the Parts name it: the material, blending and state are kept for
/// callers that read them back, and the view fills its bounds with the material's tinted,
/// translucent colour (through its layer, so corner radius and clipping apply). Nothing
/// blurs what lies behind our windows: no backend can without a compositor.
class VisualEffectView : public View {
  public:
    enum class Material { hudWindow, fullScreenUI };
    enum class Blending { withinWindow, behindWindow };
    enum class State { followsWindow, active, inactive };

    VisualEffectView(ViewRect frame, Material material, Blending blending,
                     State state = State::active);

    Material material() const { return material_; }
    Blending blending() const { return blending_; }
    State state() const { return state_; }

    /// The fill standing for a material: the HUD is dark, the full-screen material darker.
    static Color tint(Material material);

  private:
    Material material_;
    Blending blending_;
    State state_;
};

}  // namespace orvane::ui
