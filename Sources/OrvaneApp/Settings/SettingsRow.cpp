/*
 * Builds the row in two layers: labels, spacer and control side by side in a padded line, then
 * that line stacked over the optional hairline with no gap.
 */
#include "Settings/SettingsRow.h"

namespace orvane {

ui::Node SettingsRow::node() const {
    using ui::Node;
    using ui::Paint;
    std::vector<Node> labels{Node::text(title)};
    // Without a detail the stack holds the title alone, so no empty second line takes up height.
    if (detail)
        labels.push_back(Node::text(*detail, ui::TextFont::styled(ui::TextStyle::caption))
                             .foreground(Paint::secondary()));
    Node row = Node::hstack({Node::vstack(std::move(labels), ui::HorizontalAlignment::leading, 2),
                             Node::spacer(12), control},
                            ui::VerticalAlignment::centre, 16)
                   .padding(14, 10);
    std::vector<Node> parts{row};
    // Added outside the row's padding, so the hairline needs an inset of its own.
    if (divider)
        parts.push_back(Node::rectangle()
                            .fill(Paint::primary(0.09))
                            .frame(std::nullopt, 1)
                            .padding({0, 14, 0, 0}));
    return Node::vstack(std::move(parts), ui::HorizontalAlignment::centre, 0);
}

}  // namespace orvane
