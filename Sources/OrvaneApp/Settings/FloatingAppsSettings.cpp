/*
 * Builds the Floating Apps page: the showcase, the list of apps or its empty state, and at the end
 * either the Add button or the app picker. A view state flag, adding, switches between those two:
 * the button sets it and the picker's done handler clears it. Adding and removing both go through
 * the model's setFloating, and since the page observes the model, the list is built anew from the
 * snapshot.
 */
#include "Settings/FloatingAppsSettings.h"

#include <memory>

#include "Palette/HostedAppPicker.h"
#include "Settings/FloatingAppRowView.h"
#include "Settings/FloatingAppsSettingsText.h"
#include "Settings/SettingsCard.h"
#include "Settings/SettingsModel.h"
#include "Settings/SymbolImage.h"
#include "Showcase/FloatingAppsScene.h"
#include "Showcase/FloatingAppsShowcase.h"
#include "Showcase/ShowcaseNode.h"
#include "Showcase/ShowcasePicture.h"

namespace orvane {

using ui::Node;
using Text = FloatingAppsSettingsText;

namespace {

Node emptyState(CenteredSymbol* symbols) {
    // Without a symbol source an empty box of the same 28 by 28 takes the symbol's place, so the
    // text beside it stays where it was.
    Node symbol = symbols ? Node(SymbolImage{Text::emptySymbol, 20, 300, 28, *symbols})
                          : Node::empty().frame(28, 28);
    return Node::hstack({symbol.foreground(ui::Paint::named("tertiaryLabelColor")),
                         Node::vstack({Node::text(Text::emptyTitle),
                                       Node::text(Text::emptyDetail,
                                                  ui::TextFont::styled(ui::TextStyle::caption))
                                           .foreground(ui::Paint::secondary())},
                                      ui::HorizontalAlignment::leading, 2),
                         Node::spacer()},
                        ui::VerticalAlignment::centre, 12)
        .padding(14)
        .identifier(FloatingAppsSettings::emptyIdentifier);
}

}  // namespace

std::string FloatingAppsSettings::rowIdentifier(const std::string& bundleID) {
    return "settings.floating.app." + bundleID;
}

Node FloatingAppsSettings::body(ui::BuildContext& context) const {
    context.observe(model);
    SettingsModel* target = &model;
    const SettingsPageServices& services = model.pageServices;
    const auto adding = context.state<bool>("settings.floating.adding", false);
    std::vector<Node> items;
    // Without showcase services the page starts with the list.
    if (auto showcases = services.showcases()) {
        // Kept across builds: a rebuild draws the showcase again at the time it shows.
        const auto picture = context
                                 .state<std::shared_ptr<showcase::ShowcasePicture>>(
                                     "settings.floating.showcase.picture",
                                     std::make_shared<showcase::ShowcasePicture>())
                                 .get();
        items.push_back(
            showcase::showcaseNode(
                context, "settings.floating.showcase",
                {showcase::FloatingAppsScene::duration, showcase::FloatingAppsScene::still},
                [picture](showcase::ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) {
                    picture->draw(
                        d, bounds, t,
                        [](showcase::ShowcaseDrawing& s, const ui::ViewRect& b, double at) {
                            // The tints are asked of the drawing at each draw rather than stored
                            // at the build.
                            showcase::FloatingAppsShowcase{s.tint(showcase::SystemTint::teal),
                                                           s.tint(showcase::SystemTint::gray)}
                                .draw(s, b, at);
                        });
                },
                *showcases, std::string())
                .frame(std::nullopt, 220)
                .identifier("settings.floating.showcase"));
    }

    const auto& apps = model.snapshot->floatingApps;
    // The empty state stands unless there are apps to replace it, so the card below always has
    // content.
    Node list = emptyState(services.symbols);
    if (!apps.empty()) {
        std::vector<Node> rows;
        for (std::size_t i = 0; i < apps.size(); ++i) {
            const auto& app = apps[i];
            rows.push_back(FloatingAppRowView{
                app, i + 1 < apps.size(),
                [target, id = app.id, name = app.name] { target->setFloating(id, name, false); },
                services.icons}
                               .body(context)
                               .identifier(rowIdentifier(app.id))
                               .id(rowIdentifier(app.id)));
        }
        list = Node::vstack(std::move(rows), ui::HorizontalAlignment::leading, 0);
    }
    items.push_back(SettingsCard{Text::caption, std::move(list)});

    // The two transitions share one duration, so the button fades and the picker slides in step
    // when they change places.
    ui::Transition fade = ui::Transition::opacity();
    fade.duration = animation;
    ui::Transition fromTop = ui::Transition::move(ui::Edge::top);
    fromTop.fades = true;
    fromTop.duration = animation;
    std::shared_ptr<ui::View> picker;
    if (adding.get()) {
        // Asked for only while adding, so the picker leaves with its last use.
        const auto hosted = context.state<std::shared_ptr<HostedAppPicker>>(
            "settings.floating.picker",
            std::make_shared<HostedAppPicker>(Text::pickerAction, pickerHeight));
        // The excluded paths are worked out from the snapshot at each build, so an app that was
        // just added is left out from the next build on.
        picker = hosted.get()->view(
            "floating", Text::excludedPaths(apps),
            [target](const std::string& bundleID, const std::string& name, const std::string&) {
                // Only the bundle id and name are passed on; the handler's third argument is not
                // needed here.
                target->setFloating(bundleID, name, true);
            },
            [adding] { adding.set(false); }, services.appPicker);
    }
    // Tests the view and not the flag, so the Add button is also shown when adding is set but no
    // picker view was given. The width is read before the view is moved into the node: in a chain
    // of calls, the arguments of frame are evaluated before those of hosting.
    if (picker)
        items.push_back(Node::empty()
                            .frame(picker->frame().width, pickerHeight, ui::Alignment::topLeading())
                            .hosting(std::move(picker))
                            .transition(fromTop)
                            .identifier(pickerIdentifier)
                            .id(pickerIdentifier));
    else
        items.push_back(Node::button(
                            Node::hstack({Node::symbol("plus", 12), Node::text(Text::add)},
                                         ui::VerticalAlignment::centre, 4),
                            [adding] { adding.set(true); }, ui::ButtonStyle::borderless)
                            .identifier(Text::addIdentifier)
                            .padding({0, 4, 0, 4})
                            .transition(fade)
                            .id(Text::addIdentifier));
    // The picker and the button carry different ids, so a change from one to the other counts as
    // one node leaving and another arriving, each with its own transition.
    return Node::vstack(std::move(items), ui::HorizontalAlignment::leading, 18);
}

}  // namespace orvane
