/*
 * Builds the row afresh from the given selection and sends both taps and values set by label
 * through one shared callback, which decides whether the parent hears of it. The highlight moves
 * only when the parent builds the picker again with a new selection.
 */
#include "Settings/SegmentedPicker.h"

#include <memory>

namespace orvane {

ui::Node SegmentedPicker::node() const {
    using ui::Node;
    using ui::Paint;
    // One copy of the choices and the callback for every handler of this build.
    auto pick = std::make_shared<const std::function<void(std::size_t)>>(
        [select = select, selection = selection](std::size_t index) {
            // With selection 1, picking 1 calls nothing and picking 0 calls select(0). The
            // comparison uses the selection of this build, and an empty `select` is skipped.
            if (index != selection && select) select(index);
        });
    std::vector<Node> segments;
    segments.reserve(choices.size());
    for (std::size_t index = 0; index < choices.size(); ++index) {
        const bool selected = index == selection;
        segments.push_back(
            Node::text(choices[index],
                       ui::TextFont::styled(ui::TextStyle::body, selected ? 600 : 400))
                .padding(8, 4)
                .fillWidth()
                .background(Node::roundedRectangle(6).fill(
                    selected ? Paint::named("windowBackgroundColor") : Paint::primary(0)))
                .onTap([pick, index] { (*pick)(index); })
                .identifier(identifier + "." + choices[index]));
    }
    return Node::hstack(std::move(segments), ui::VerticalAlignment::centre, 2)
        .padding(2)
        .background(Node::roundedRectangle(8).fill(Paint::primary(0.06)))
        .frame(width, std::nullopt)
        .onSet([pick, choices = choices](const ui::NodeValue& value) {
            // A value that is not a string, or a label that matches no choice, is ignored.
            if (const auto* label = std::get_if<std::string>(&value))
                for (std::size_t index = 0; index < choices.size(); ++index)
                    if (choices[index] == *label) (*pick)(index);
        })
        .identifier(identifier);
}

}  // namespace orvane
