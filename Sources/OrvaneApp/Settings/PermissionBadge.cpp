/*
 * Chooses between two looks by `granted`: only the button carries `action`, so the granted label
 * has nothing to run when clicked.
 */
#include "Settings/PermissionBadge.h"

namespace orvane {

ui::Node PermissionBadge::node() const {
    using ui::Node;
    if (!granted) return Node::button("Grant\u2026", action);
    return Node::hstack({Node::symbol("checkmark.circle.fill", 12, ui::FontWeight::medium),
                         Node::text("Granted")},
                        ui::VerticalAlignment::centre, 4)
        .font(ui::TextFont::styled(ui::TextStyle::callout, ui::FontWeight::medium))
        .foreground(ui::Paint::named("systemGreenColor"));
}

}  // namespace orvane
