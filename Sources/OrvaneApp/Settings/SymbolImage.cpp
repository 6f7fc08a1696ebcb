/*
 * Looks the symbol up in the shared cache and frames whichever node results to one size.
 */
#include "Settings/SymbolImage.h"

namespace orvane {

ui::Node SymbolImage::node() const {
    if (auto image = symbols.image(name, pointSize, weight, canvas))
        return ui::Node::image(std::move(image)).frame(canvas, canvas);
    return ui::Node::empty().frame(canvas, canvas);
}

}  // namespace orvane
