/*
 * Wraps the content in a rounded, outlined panel and sets the optional caption beneath it, outside
 * the outline.
 */
#include "Settings/SettingsCard.h"

namespace orvane {

ui::Node SettingsCard::node() const {
    using ui::Node;
    using ui::Paint;
    Node card = Node::vstack({content}, ui::HorizontalAlignment::centre, 0)
                    .background(Node::roundedRectangle(12).fill(Paint::primary(0.065)))
                    .overlay(Node::roundedRectangle(12).strokeInside(Paint::primary(0.10), 1));
    std::vector<Node> parts{card};
    // Without a caption the outer stack holds the card alone, so no gap or blank line is left
    // under it.
    if (caption)
        parts.push_back(Node::text(*caption, ui::TextFont::styled(ui::TextStyle::caption))
                            .foreground(Paint::secondary())
                            .padding(12, 0));
    return Node::vstack(std::move(parts), ui::HorizontalAlignment::leading, 6);
}

}  // namespace orvane
