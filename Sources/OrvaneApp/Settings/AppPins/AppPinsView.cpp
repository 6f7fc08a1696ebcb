/*
 * Builds the window's node tree from the published sections and one piece of view state. Clicks do
 * not edit the tree: a pin or unpin goes to the model's callbacks and an "Add App" click changes
 * the state, and the tree is built again from what results. Identifiers and ids are derived from
 * workspace and bundle ids, so they stay the same from one build to the next.
 */
#include "Settings/AppPins/AppPinsView.h"

#include "Declarative/PopUpPicker.h"

namespace orvane {

std::string AppPinsView::label(const AppPinsModel::WorkspaceSection& section) {
    return section.id + " \u00B7 " + section.name;
}

ui::Node AppPinsView::row(const AppWorkspacePin& pin) const {
    using ui::Node;
    // The handlers below capture the model by reference and not `this`, because the view is a
    // small value that may be copied or gone by the time of a click. The model has to outlive the
    // nodes.
    AppPinsModel& pins = model;
    ui::PopUpPicker workspace;
    workspace.identifier = "appPins.workspace." + pin.bundleID;
    for (const auto& section : model.sections.get())
        workspace.choices.push_back({section.id, label(section)});
    workspace.selection = pin.workspaceID;
    workspace.width = workspacePickerWidth;
    // The strings are copied since `pin` lies in the published sections, which the call may
    // replace while it runs. Choosing another workspace pins the same bundle again under the new
    // id; no unpin comes first.
    workspace.onChange = [&pins, bundleID = pin.bundleID,
                          name = pin.appName](const std::string& workspaceID) {
        pins.pin(bundleID, name, workspaceID);
    };
    return Node::hstack(
        {Node(Node::Picture{icons.icon(pin.bundleID), iconSide, iconSide}),
         Node::vstack({Node::text(pin.appName).lineLimit(1),
                       Node::text(pin.bundleID, ui::TextFont::styled(ui::TextStyle::caption))
                           .lineLimit(1)
                           .foreground(ui::Paint::secondary())},
                      ui::HorizontalAlignment::leading, 1),
         Node::spacer(), workspace.body(),
         Node::button(
             Node::symbol("minus.circle.fill", 14).foreground(ui::Paint::secondary()),
             [&pins, bundleID = pin.bundleID] { pins.unpin(bundleID); },
             ui::ButtonStyle::borderless)
             .help("Unpin " + pin.appName)
             .identifier("appPins.unpin." + pin.bundleID)},
        ui::VerticalAlignment::centre, 10);
}

ui::Node AppPinsView::body(ui::BuildContext& context) const {
    using ui::Node;
    // Ties this build to the model, so that newly published sections lead to another one.
    context.observe(model);
    // Holds the id of the section that is adding, or an empty string when none is.
    const auto addingTo = context.state<std::string>("appPins.addingTo", std::string());
    std::vector<Node> rows;
    rows.push_back(Node::text(explanation, ui::TextFont::styled(ui::TextStyle::callout))
                       .foreground(ui::Paint::secondary())
                       .fillWidth(ui::HorizontalAlignment::leading));
    ui::Transition picking = ui::Transition::move(ui::Edge::top);
    picking.fades = true;
    picking.duration = pickerAnimation;
    for (const auto& section : model.sections.get()) {
        const bool adding = addingTo.get() == section.id;
        const std::string id = section.id;
        // The handler compares the state at the time of the click, not the `adding` of this build.
        // With section 1 open, a click in section 2 stores "2", which closes the one and opens the
        // other; a second click there clears it.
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
            rows.push_back(Node::text("No pinned apps")
                               .foreground(ui::Paint::secondary(0.6))
                               .identifier("appPins." + id + ".empty")
                               .id("empty." + id));
        // The workspace is part of the row's id, so an app moved from 1 to 2 leaves as "pin.1."
        // plus its bundle id and enters as a different row, "pin.2." plus the same.
        for (const auto& pin : section.pins)
            rows.push_back(row(pin).id("pin." + id + "." + pin.bundleID));
        // The factory is asked at each build while the section is adding. If it returns null, no
        // row is added, though the button still reads "Done". The frame's width is read from the
        // picker before hosting() takes the pointer, so those two calls have to keep their order.
        if (adding && appPicker)
            if (auto picker = appPicker(id, [addingTo] { addingTo.set(std::string()); }))
                rows.push_back(
                    Node::empty()
                        .frame(picker->frame().width, pickerHeight, ui::Alignment::topLeading())
                        .hosting(std::move(picker))
                        .transition(picking)
                        .identifier("appPins." + id + ".picker")
                        .id("picker." + id));
        rows.push_back(Node::divider());
    }
    // Only the minimums are set, the same ones the window's style gets, so the content is free to
    // grow with the window and scrolls when the rows need more height.
    return Node::scroll(
               Node::vstack(std::move(rows), ui::HorizontalAlignment::leading, 8).padding(20))
        .frame(Node::Frame{std::nullopt, std::nullopt, minWidth, std::nullopt, minHeight,
                           std::nullopt, ui::Alignment::centre()});
}

}  // namespace orvane
