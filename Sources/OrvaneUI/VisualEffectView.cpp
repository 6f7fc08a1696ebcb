/*
 * Fills the view's layer once, at construction, with a fixed translucent colour picked by
 * material; blending and state are stored but do not affect the fill.
 */
#include "VisualEffectView.h"

namespace orvane::ui {

VisualEffectView::VisualEffectView(ViewRect frame, Material material, Blending blending,
                                   State state)
    : View(frame), material_(material), blending_(blending), state_(state) {
    updateLayer([&](Layer& layer) { layer.backgroundColor = tint(material); });
}

Color VisualEffectView::tint(Material material) {
    switch (material) {
        case Material::hudWindow:
            return {0.11, 0.11, 0.12, 0.78};
        case Material::fullScreenUI:
            return {0.05, 0.05, 0.06, 0.86};
    }
    // Reached only by a value outside the enumerators.
    return Color::black(0.8);
}

}  // namespace orvane::ui
