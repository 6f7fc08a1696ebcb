/*
 * Builds one app's row and wraps it with the app's icon. Pointer events set a hover flag in view
 * state, which a build reads to colour the remove button.
 */
#include "Settings/FloatingAppRowView.h"

#include "Settings/AppIconLeading.h"
#include "Settings/FloatingAppsSettingsText.h"
#include "Settings/SettingsRow.h"

namespace orvane {

using ui::Node;
using Text = FloatingAppsSettingsText;

Node FloatingAppRowView::body(ui::BuildContext& context) const {
    // The app's id is part of the key because the rows of a list share one build context; with a
    // fixed key, hovering one would redden every button.
    const auto hovering =
        context.state<bool>("settings.floating.remove." + app.id + ".hovering", false);
    Node remove = Node::button(Node::symbol(Text::removeSymbol, 16)
                                   .foreground(hovering.get() ? ui::Paint::named("systemRedColor")
                                                              : ui::Paint::secondary()),
                               onRemove, ui::ButtonStyle::plain)
                      .help(Text::removeHelp(app))
                      .identifier(Text::removeIdentifier(app))
                      .onHover([hovering](bool inside) { hovering.set(inside); });
    return AppIconLeading{app.path, icons}.apply(
        SettingsRow{app.name, Text::detail(app), divider, std::move(remove)});
}

}  // namespace orvane
