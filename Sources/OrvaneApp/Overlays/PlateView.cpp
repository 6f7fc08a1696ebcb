/*
 * Corners and border width are set once at construction; a tint given to `setTint` reaches the
 * layer only when `restyle` is called.
 */
#include "PlateView.h"

namespace orvane {

PlateView::PlateView(ui::ViewRect frame) : View(frame) {
    setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
    updateLayer([](ui::Layer& layer) {
        layer.cornerRadius = 18;
        layer.borderWidth = 1.5;
    });
    restyle();
    noteBuilt();
}

void PlateView::restyle() {
    updateLayer([this](ui::Layer& layer) {
        layer.backgroundColor = tint_.withAlpha(0.2);
        layer.borderColor = tint_.withAlpha(0.55);
    });
}

}  // namespace orvane
