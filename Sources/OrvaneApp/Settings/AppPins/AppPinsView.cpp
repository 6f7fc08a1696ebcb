#include "Settings/AppPins/AppPinsView.h"

namespace orvane {

namespace {

std::string label(const AppPinsModel::WorkspaceSection& section) {
    return section.id + " \u00B7 " + section.name;
}

}  // namespace

ui::Node AppPinsView::body(ui::BuildContext& context) const {
    using ui::Node;
    context.observe(model);
    const auto addingTo = context.state<std::string>("appPins.addingTo", std::string());
    std::vector<Node> rows;
    rows.push_back(Node::text(explanation, ui::TextFont::styled(ui::TextStyle::callout))
                       .foreground(ui::Paint::secondary())
                       .fillWidth(ui::HorizontalAlignment::leading));
    for (const auto& section : model.sections.get()) {
        const bool adding = addingTo.get() == section.id;
        const std::string id = section.id;
        Node add = Node::button(
                       Node::hstack({Node::symbol(adding ? "checkmark" : "plus", 12),
                                     Node::text(adding ? "Done" : "Add App")},
                                    ui::VerticalAlignment::centre, 4),
                       [addingTo, id] { addingTo.set(addingTo.get() == id ? std::string() : id); },
                       ui::ButtonStyle::borderless)
                       .identifier("appPins." + id + ".add");
        rows.push_back(
            Node::hstack({Node::text(label(section), ui::TextFont::styled(ui::TextStyle::headline)),
                          Node::spacer(), std::move(add)})
                .id("section." + id));
        if (section.pins.empty())
            rows.push_back(Node::text("No pinned apps").foreground(ui::Paint::secondary(0.6)));
        for (const auto& pin : section.pins) {
            const std::string bundleID = pin.bundleID;
            const AppPinsModel& pins = model;
            rows.push_back(
                Node::hstack(
                    {Node::vstack(
                         {Node::text(pin.appName),
                          Node::text(pin.bundleID, ui::TextFont::styled(ui::TextStyle::caption))
                              .foreground(ui::Paint::secondary())},
                         ui::HorizontalAlignment::leading, 1),
                     Node::spacer(),
                     Node::button(
                         Node::symbol("minus.circle.fill", 14).foreground(ui::Paint::secondary()),
                         [&pins, bundleID] { pins.unpin(bundleID); }, ui::ButtonStyle::borderless)
                         .identifier("appPins.unpin." + bundleID)},
                    ui::VerticalAlignment::centre, 10)
                    .id("pin." + id + "." + bundleID));
        }
        rows.push_back(Node::divider());
    }
    return Node::scroll(
               Node::vstack(std::move(rows), ui::HorizontalAlignment::leading, 8).padding(20))
        .frame(Node::Frame{std::nullopt, std::nullopt, minWidth, std::nullopt, minHeight,
                           std::nullopt, ui::Alignment::centre()});
}

}  // namespace orvane
