#include "ViewWindowContent.h"

#include <algorithm>
#include <cstring>

namespace orvane::ui {

void ViewWindowContent::render(platform::PixelBuffer& buffer) {
    Bitmap bitmap = renderView(*root_, buffer.scale);
    const int rows = std::min(buffer.height, bitmap.height());
    const int bytes = std::min(buffer.width, bitmap.width()) * 4;
    for (int y = 0; y < rows; ++y)
        std::memcpy(
            buffer.bytes.data() +
                static_cast<std::size_t>(y) * static_cast<std::size_t>(buffer.stride),
            bitmap.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.stride()),
            static_cast<std::size_t>(bytes));
}

bool ViewWindowContent::handle(const platform::InputEvent& event) {
    using T = platform::InputEvent::Type;
    MouseEvent::Kind kind;
    int button = 0;
    switch (event.type) {
        case T::rightMouseDown:
        case T::rightMouseUp:
        case T::rightMouseDragged:
            button = 1;
            break;
        case T::otherMouseDown:
        case T::otherMouseUp:
        case T::otherMouseDragged:
            button = 2;
            break;
        default:
            break;
    }
    switch (event.type) {
        case T::leftMouseDown:
        case T::rightMouseDown:
        case T::otherMouseDown:
            kind = MouseEvent::Kind::down;
            break;
        case T::leftMouseUp:
        case T::rightMouseUp:
        case T::otherMouseUp:
            kind = MouseEvent::Kind::up;
            break;
        case T::leftMouseDragged:
        case T::rightMouseDragged:
        case T::otherMouseDragged:
            kind = MouseEvent::Kind::dragged;
            break;
        case T::mouseMoved:
            kind = MouseEvent::Kind::moved;
            break;
        default:
            return false;
    }
    const ViewPoint p{event.location.x, event.location.y};
    for (View* v = root_->hitTest(p); v; v = v->superview()) {
        MouseEvent e{kind, v->convert(p, nullptr), event.clickCount, event.modifiers, button};
        if (v->mouse(e)) return true;
    }
    return false;
}

}  // namespace orvane::ui
