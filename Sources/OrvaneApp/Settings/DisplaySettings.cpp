/*
 * Builds the Displays page from the model's snapshot: the showcase if its services are there, a
 * card for each display in snapshot order, then the App Pins row. The controls take their values
 * from the snapshot and send changes to the model by display UUID. The page observes the model, so
 * a change shows once a later build reads it from the snapshot.
 */
#include "Settings/DisplaySettings.h"

#include <memory>

#include "Settings/DisplaySettingsText.h"
#include "Settings/SegmentedPicker.h"
#include "Settings/SettingsCard.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsRow.h"
#include "Showcase/DisplaysScene.h"
#include "Showcase/DisplaysShowcase.h"
#include "Showcase/ShowcaseNode.h"
#include "Showcase/ShowcasePicture.h"

namespace orvane {

using ui::Node;
using Text = DisplaySettingsText;

namespace {

/// The segments in order: index 0 tiles, index 1 floats.
constexpr std::size_t tiledSegment = 0;
constexpr std::size_t floatingSegment = 1;

// Makes one display's card: the mode row on top with a divider under it, and the Freeze row below.
// The segment picked at first and the meaning of a click both go through the two segment
// constants, so they must match the order of the labels given to the picker.
Node displayCard(SettingsModel& model, const SettingsModel::DisplayRow& row) {
    SettingsModel* target = &model;
    // The handlers below run long after this build, so they hold their own copy of the UUID rather
    // than a reference into the snapshot's row.
    const std::string uuid = row.id;
    const std::string detail = Text::modeDetail(row.tiled);
    Node mode = Node(SegmentedPicker{{Text::tiled, Text::floating},
                                     row.tiled ? tiledSegment : floatingSegment,
                                     [target, uuid](std::size_t segment) {
                                         // Segment 0 sends true and segment 1 sends false.
                                         target->setDisplayTiled(uuid, segment == tiledSegment);
                                     },
                                     160,
                                     Text::modeIdentifier(uuid)})
                    .accessibilityLabel(row.name)
                    .accessibilityValue(row.tiled ? Text::tiled : Text::floating);
    // The switch hands over the state it was moved to, which is passed on as it is rather than
    // worked out by flipping row.pinned.
    Node freeze = Node::toggle(row.pinned, [target, uuid](bool frozen) {
                      target->setDisplayPinned(uuid, frozen);
                  }).identifier(Text::frozenIdentifier(uuid));
    // The card's id comes from the UUID and not from its place in the list, so it stays the same
    // when displays come, go or change order.
    return Node(SettingsCard{
                    std::nullopt,
                    Node::vstack({Node(SettingsRow{row.name, detail, true, std::move(mode)})
                                      .identifier(DisplaySettings::rowIdentifier(uuid))
                                      .accessibilityLabel(row.name)
                                      .accessibilityValue(detail),
                                  SettingsRow{Text::freezeTitle, std::string(Text::freezeDetail),
                                              false, std::move(freeze)}},
                                 ui::HorizontalAlignment::leading, 0)})
        .id("display." + uuid);
}

}  // namespace

std::string DisplaySettings::rowIdentifier(const std::string& displayUUID) {
    return "settings.display." + displayUUID + ".row";
}

Node DisplaySettings::body(ui::BuildContext& context) const {
    context.observe(model);
    std::vector<Node> items;
    // Without showcase services the page simply starts with the cards.
    if (auto services = model.pageServices.showcases()) {
        // Kept across builds: a rebuild draws the showcase again at the time it shows.
        const auto picture = context
                                 .state<std::shared_ptr<showcase::ShowcasePicture>>(
                                     "settings.displays.showcase.picture",
                                     std::make_shared<showcase::ShowcasePicture>())
                                 .get();
        items.push_back(
            showcase::showcaseNode(
                context, showcaseIdentifier,
                {showcase::DisplaysScene::duration, showcase::DisplaysScene::still},
                [picture](showcase::ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) {
                    // The inner drawing takes nothing from the model, so the lambda needs to hold
                    // only the picture; its shared pointer keeps that alive for as long as the
                    // node can draw.
                    picture->draw(d, bounds, t,
                                  [](showcase::ShowcaseDrawing& s, const ui::ViewRect& b,
                                     double at) { showcase::DisplaysShowcase{}.draw(s, b, at); });
                },
                *services, std::string())
                .frame(std::nullopt, 220)
                .identifier(showcaseIdentifier));
    }
    for (const auto& row : model.snapshot->displays) items.push_back(displayCard(model, row));

    SettingsModel* target = &model;
    items.push_back(
        SettingsCard{std::nullopt, SettingsRow{Text::appPinsTitle, std::string(Text::appPinsDetail),
                                               false, Node::button(Text::manage, [target] {
                                                          // Asked for at the click and not at the build, so
                                                          // the button uses whatever actions the model has by
                                                          // then, and does nothing if there are none.
                                                          if (auto actions = target->actions())
                                                              actions->settingsShowAppPins();
                                                      }).identifier(Text::manageIdentifier)}});
    return Node::vstack(std::move(items), ui::HorizontalAlignment::leading, 18);
}

}  // namespace orvane
