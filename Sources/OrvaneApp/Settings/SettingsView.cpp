/*
 * Turns the settings model and the view's own values into a node tree: a fixed-width column of
 * section buttons, a thin rule and the page of the selected section. The columns meet in one
 * shared value, the model's selection. A sidebar button sets it, and the next build reads it to
 * highlight a row and to pick the title, subtitle and page. The root observes the model before it
 * builds either column, so that a change of the model leads to a new build. The static lookups map
 * a section to fixed texts and touch no state.
 */
#include "Settings/SettingsView.h"

#include "Settings/SettingsIconTile.h"
#include "Settings/SettingsModel.h"
#include "Settings/SymbolImage.h"
#include "Showcase/ShowcaseEnvironment.h"

namespace orvane {

using ui::Node;

namespace {

// The detail column has no fixed width: it takes what this and the rule leave of the panel.
constexpr double sidebarWidth = 200;

}  // namespace

// The last section leaves the switch by break, so the closing return serves both it and a value
// outside the enumeration, and every path returns. With no default label, a compiler that warns
// about unhandled enumerators can point here when a section is added.
std::string SettingsView::title(SettingsSection section) {
    switch (section) {
        case SettingsSection::general:
            return "General";
        case SettingsSection::centerStage:
            return "Centre Stage";
        case SettingsSection::floatingApps:
            return "Floating Apps";
        case SettingsSection::gestures:
            return "Gestures";
        case SettingsSection::voice:
            return "Voice";
        case SettingsSection::displays:
            return "Displays";
        case SettingsSection::assistants:
            break;
    }
    return "AI Assistants";
}

std::string SettingsView::symbol(SettingsSection section) {
    switch (section) {
        case SettingsSection::general:
            return "gearshape.fill";
        case SettingsSection::centerStage:
            return "rectangle.center.inset.filled";
        case SettingsSection::floatingApps:
            return "macwindow.on.rectangle";
        case SettingsSection::gestures:
            return "hand.draw.fill";
        case SettingsSection::voice:
            return "waveform";
        case SettingsSection::displays:
            return "display.2";
        case SettingsSection::assistants:
            break;
    }
    return "sparkles";
}

// A new section needs its own case here as well as in title and symbol; without one it would show
// the assistants' texts.
std::string SettingsView::subtitle(SettingsSection section) {
    switch (section) {
        case SettingsSection::general:
            return "Permissions, layout autosave and the main shortcuts.";
        case SettingsSection::centerStage:
            return "Bring a container to the centre of attention for a while.";
        case SettingsSection::floatingApps:
            return "Quick-visit apps that open centred, in front of your tiles.";
        case SettingsSection::gestures:
            return "Trackpad gestures, and who owns four-finger swipes.";
        case SettingsSection::voice:
            return "Say what you want arranged. Hold to talk, double-tap for the palette.";
        case SettingsSection::displays:
            return "How each display arranges its windows, and where apps open.";
        case SettingsSection::assistants:
            break;
    }
    return "Let AI tools read and arrange your desktop through MCP.";
}

std::string SettingsView::footer(const std::string& version) {
    return "Version " + (version.empty() ? std::string("dev") : version);
}

Node SettingsView::body(ui::BuildContext& context) const {
    // This one call covers both columns: sidebar and detail read the selection without observing
    // the model themselves.
    context.observe(model);
    // The pause value is set on the outermost node, so it holds for the whole tree, the pages
    // inside the detail column included.
    return Node::hstack({sidebar(context),
                         Node::rectangle().fill(ui::Paint::primary(0.10)).frame(1, std::nullopt),
                         detail(context)},
                        ui::VerticalAlignment::centre, 0)
        .frame(size.width, size.height)
        .environment(showcase::showcasePaused, !model.isOnScreen.get());
}

// The rows are gathered in display order, with a spacer ahead of the version line. The column's
// unlimited maximum height gives that spacer room to push the version to the bottom.
Node SettingsView::sidebar(ui::BuildContext& context) const {
    std::vector<Node> rows;
    rows.push_back(
        Node::hstack(
            {Node::text("Tindra", ui::TextFont::system(15, ui::FontWeight::semibold)),
             Node::text("Settings", ui::TextFont::system(15)).foreground(ui::Paint::secondary())},
            ui::VerticalAlignment::centre, 8)
            .padding(ui::EdgeInsets{20, 8, 12, 8}));
    // The order comes from the array and not from the enumeration, so a section left out of the
    // array would have no row.
    for (SettingsSection section : allSettingsSections)
        rows.push_back(sidebarItem(section, section == model.selection.get(), context));
    rows.push_back(Node::spacer(0));
    rows.push_back(Node::text(footer(version), ui::TextFont::styled(ui::TextStyle::caption))
                       .foreground(ui::Paint::secondary())
                       .padding(ui::EdgeInsets{0, 8, 14, 8})
                       .identifier("settings.version"));
    // The sidebar material is a flat fill here: nothing blurs what lies behind a window.
    return Node::vstack(std::move(rows), ui::HorizontalAlignment::leading, 2)
        .padding(ui::EdgeInsets{0, 8, 0, 8})
        .frame(ui::Node::Frame{sidebarWidth, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               ui::infinity, ui::Alignment::topLeading()})
        .background(Node::rectangle().fill(ui::Paint::named("windowBackgroundColor")));
}

Node SettingsView::sidebarItem(SettingsSection section, bool selected,
                               ui::BuildContext& context) const {
    // Copied into a std::string because, before C++26, + does not join a string to a string_view.
    // The copy serves both the state key and the identifier, and it keeps the hover state of the
    // rows apart: the voice row uses "settings.section.voice.hovering".
    const std::string raw(rawValue(section));
    const auto hovering = context.state<bool>("settings.section." + raw + ".hovering", false);
    // Selection wins over hovering: a selected row under the pointer keeps the accent fill. System
    // blue stands in when the theme has no accent.
    const ui::Paint highlight =
        selected ? ui::Paint::fixed(
                       context.theme().accent().value_or(ui::Color::systemBlue()).withAlpha(0.22))
        : hovering.get() ? ui::Paint::primary(0.06)
                         : ui::Paint::named("clearColor");
    // The padding comes before the background, so the highlight covers the padded row and not just
    // its text. The stretch to full width is applied before it for the same reason.
    Node label =
        Node::hstack({Node(SettingsIconTile{symbol(section), tint(section), 22, symbols}),
                      Node::text(title(section),
                                 ui::TextFont::system(13, selected ? ui::FontWeight::medium
                                                                   : ui::FontWeight::regular)),
                      Node::spacer(0)},
                     ui::VerticalAlignment::centre, 9)
            .padding(8, 5)
            .fillWidth(ui::HorizontalAlignment::leading)
            .background(Node::roundedRectangle(7).fill(highlight));
    // The action holds the model's address and the section by value rather than this view, which
    // need not exist any more when the button is pressed. The model must outlive the body, so its
    // address stays good.
    SettingsModel* target = &model;
    return Node::button(
               std::move(label), [target, section] { target->selection.set(section); },
               ui::ButtonStyle::plain)
        .onHover([hovering](bool inside) { hovering.set(inside); })
        .identifier("settings.section." + raw);
}

Node SettingsView::detail(ui::BuildContext& context) const {
    // Read once, so that the header and the page of one build show the same section.
    const SettingsSection section = model.selection.get();
    Node close =
        Node::button(Node::zstack({Node::circle().fill(ui::Paint::primary(0.07)).frame(22, 22),
                                   Node(SymbolImage{"xmark", 11, ui::FontWeight::bold, 22, symbols})
                                       .foreground(ui::Paint::secondary())}),
                     onClose, ui::ButtonStyle::plain)
            .identifier("settings.close");
    // The header is a sibling of the scroll node, not its child, so the title and the close button
    // stay in place while the page scrolls.
    Node header =
        Node::hstack(
            {Node::vstack(
                 {Node::text(title(section), ui::TextFont::system(20, ui::FontWeight::semibold))
                      .identifier("settings.header.title"),
                  Node::text(subtitle(section), ui::TextFont::styled(ui::TextStyle::callout))
                      .foreground(ui::Paint::secondary())
                      .identifier("settings.header.subtitle")},
                 ui::HorizontalAlignment::leading, 3),
             Node::spacer(), std::move(close)},
            ui::VerticalAlignment::top)
            .padding(ui::EdgeInsets{20, 24, 14, 24});
    // The id contains the section's raw value, so going from voice to displays gives a page with
    // another identity instead of an update of the old one. The opacity transition belongs to that
    // exchange.
    Node page = Node::scroll(content(section, model, context)
                                 .padding(ui::EdgeInsets{0, 24, 24, 24})
                                 .fillWidth(ui::HorizontalAlignment::leading))
                    .id("settings.page." + std::string(rawValue(section)))
                    .transition(ui::Transition::opacity());
    // The window-background material is a flat fill here, as the sidebar's.
    return Node::vstack({std::move(header), std::move(page)}, ui::HorizontalAlignment::leading, 0)
        .frame(ui::Node::Frame{std::nullopt, std::nullopt, std::nullopt, ui::infinity, std::nullopt,
                               ui::infinity, ui::Alignment::topLeading()})
        .background(Node::rectangle().fill(ui::Paint::named("controlBackgroundColor")));
}

}  // namespace orvane
