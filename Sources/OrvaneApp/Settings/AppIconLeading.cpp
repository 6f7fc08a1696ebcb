/*
 * Each of the three icon forms takes the same 22 point square, so the content starts at 12 + 22 =
 * 34 points whichever is drawn. The missing path is tested first and shows the placeholder even
 * without `icons`.
 */
#include "Settings/AppIconLeading.h"

#include "Settings/AppPins/AppIcons.h"

namespace orvane {

using ui::Node;

Node AppIconLeading::icon() const {
    if (!path)
        return Node::symbol(placeholder, side)
            .foreground(ui::Paint::named("tertiaryLabelColor"))
            .frame(side, side);
    if (!icons) return Node::empty().frame(side, side);
    return Node(Node::Picture{icons->iconAt(*path), side, side});
}

Node AppIconLeading::apply(Node content) const {
    return Node::hstack({icon().padding({0, 12, 0, 0}), std::move(content)},
                        ui::VerticalAlignment::centre, 0);
}

}  // namespace orvane
