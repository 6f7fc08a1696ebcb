/*
 * Draws the label in small secondary type; the padding comes before the fill and outline, so both
 * enclose it with room to spare.
 */
#include "Settings/KeyCap.h"

namespace orvane {

ui::Node KeyCap::node() const {
    using ui::Node;
    using ui::Paint;
    return Node::text(text,
                      ui::TextFont::system(11, ui::FontWeight::medium, ui::FontDesign::rounded))
        .foreground(Paint::secondary())
        .padding(7, 3)
        .background(Node::roundedRectangle(5).fill(Paint::primary(0.07)))
        .overlay(Node::roundedRectangle(5).strokeInside(Paint::primary(0.10), 1));
}

}  // namespace orvane
