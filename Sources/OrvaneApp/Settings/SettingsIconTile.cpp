/*
 * Draws the icon as two equally centred layers, the gradient square below and the white symbol
 * above, both sized from one edge length.
 */
#include "Settings/SettingsIconTile.h"

#include <cmath>

#include "Declarative/TextStyle.h"
#include "Settings/SymbolImage.h"

namespace orvane {

// The default edge of 22 gives 11.44, which rounds to 11.
double SettingsIconTile::symbolPointSize(double size) {
    return std::round(size * 0.52);
}

ui::Node SettingsIconTile::node() const {
    using ui::Node;
    return Node::zstack(
        {Node::roundedRectangle(cornerRadius(size))
             .fill(ui::LinearGradient::vertical(tint.withOpacity(0.85), tint))
             .frame(size, size),
         Node(SymbolImage{symbol, symbolPointSize(size), ui::FontWeight::semibold, size, symbols})
             .foreground(ui::Paint::fixed(ui::Color::white()))});
}

}  // namespace orvane
