#include "EdgeGuardView.h"

namespace orvane {

EdgeGuardView::EdgeGuardView(ui::ViewRect frame, platform::Cursors& cursors)
    : View(frame), cursors_(cursors) {
    updateLayer([](ui::Layer& layer) { layer.backgroundColor = ui::Color::white(0.001); });
    setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
    setAcceptsFirstMouse(true);
    trackingAreas() = {{bounds(), true, "arrow"}};
    addCursorRect(bounds(), "arrow");
    noteBuilt();
}

bool EdgeGuardView::mouse(const ui::MouseEvent& event) {
    using Kind = ui::MouseEvent::Kind;
    if (event.kind == Kind::entered || event.kind == Kind::moved) cursors_.set("arrow");
    // Every press, drag and release ends here.
    return true;
}

}  // namespace orvane
