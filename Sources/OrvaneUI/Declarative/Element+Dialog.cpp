/*
 * Builds a confirmation dialog from ordinary text, button and stack nodes, attached to the node it
 * is called on, and supplies the panel's position and background. The node half runs while a body
 * is built and hands over panel content only while the dialog is presented. The controls half
 * works on plain rectangles: one function turns the panel's size into a place within the bounds,
 * the other paints the dimmed backdrop, shadow and panel but none of the words or buttons.
 */
#include <algorithm>

#include "Declarative/Controls.h"
#include "Declarative/Node.h"

namespace orvane::ui {

namespace {

constexpr double dialogWidth = 320, dialogRadius = 12;

}  // namespace

Node Node::confirmationDialog(std::string title, bool presented, std::vector<DialogButton> buttons,
                              std::function<void()> onDismiss, std::string message) const {
    // onDismiss is copied here, not moved, because each button below needs its own copy too.
    Presentation presentation{Presentation::Style::dialog, std::nullopt, onDismiss};
    if (!presented) return wrapped(std::move(presentation));
    // Cancel first, the default button last, as the system's dialogs order them.
    std::stable_partition(buttons.begin(), buttons.end(),
                          [](const DialogButton& button) { return button.cancel; });
    // The leading spacer takes the width left over, so the buttons gather at the trailing end.
    std::vector<Node> row{spacer(0)};
    bool defaultTaken = false;
    for (auto& choice : buttons) {
        // The first button that is not a cancel button becomes the default, and no later one can.
        // Delete, Cancel, Archive is reordered to Cancel, Delete, Archive, and Delete gets Return
        // and the prominent style.
        const bool isDefault = !choice.cancel && !defaultTaken;
        defaultTaken = defaultTaken || isDefault;
        Node button = Node::button(
                          choice.title,
                          [dismiss = onDismiss, action = std::move(choice.action)] {
                              // Dismissal runs before the choice's own action, for cancel buttons
                              // as well. Either function may be empty.
                              if (dismiss) dismiss();
                              if (action) action();
                          },
                          isDefault ? ButtonStyle::prominent : ButtonStyle::standard)
                          .identifier(choice.identifier);
        if (choice.cancel) button = button.keyboardShortcutCancel();
        if (isDefault) button = button.keyboardShortcutDefault();
        row.push_back(std::move(button));
    }
    // Named after the node the dialog hangs on, so that its words can be found.
    const std::string& owner = attributes().identifier;
    // An owner "remove" gives "remove.dialogTitle". Without an identifier the words stay unnamed,
    // as a bare ".dialogTitle" would be shared by all such dialogs.
    auto named = [&owner](Node node, const char* part) {
        return owner.empty() ? node : node.identifier(owner + part);
    };
    std::vector<Node> words{
        named(text(std::move(title), TextFont::styled(TextStyle::headline)), ".dialogTitle")};
    if (!message.empty()) words.push_back(named(text(std::move(message)), ".dialogMessage"));
    Node panel = vstack({vstack(std::move(words), HorizontalAlignment::leading, 6),
                         hstack(std::move(row), VerticalAlignment::centre, 8)},
                        HorizontalAlignment::leading, 18)
                     .padding(20)
                     .frame(dialogWidth, std::nullopt, Alignment::topLeading());
    return wrapped(std::move(presentation), std::move(panel));
}

namespace controls {

ViewRect placeDialog(TextSize size, const ViewRect& bounds) {
    // A panel too wide for the bounds is narrowed to leave the margin on both sides, never below
    // zero. The height is kept as it is: 200 points in bounds of 600 start 160 down, or at the
    // margin if that is more.
    const double width = std::min(size.width, std::max(0.0, bounds.width - 2 * presentationMargin));
    // A little above the middle, where the eye looks for it.
    return {bounds.x + (bounds.width - width) / 2,
            bounds.y + std::max(presentationMargin, (bounds.height - size.height) * 0.4), width,
            size.height};
}

void drawDialogChrome(Canvas& canvas, const ViewRect& panel, const ViewRect& bounds,
                      const Environment& environment, LayoutContext& context) {
    const Theme& theme = context.theme();
    const Appearance scheme = environment.colorScheme;
    canvas.fillRect(bounds, Color::black().withAlpha(scheme == Appearance::dark ? 0.35 : 0.18));
    canvas.drawShadow("dialog:" + std::to_string(dialogRadius), panel, 16,
                      Color::black().withAlpha(0.3), [](Canvas& c, const ViewRect& r) {
                          c.continuousRoundedRectPath(r, dialogRadius);
                          c.fillPath(Color::black());
                      });
    canvas.continuousRoundedRectPath(panel, dialogRadius);
    canvas.fillPath(Paint::named("windowBackgroundColor").resolve(theme, scheme));
    canvas.continuousRoundedRectPath(panel, dialogRadius);
    canvas.strokePathInside(1, Paint::primary(0.14).resolve(theme, scheme));
}

}  // namespace controls

}  // namespace orvane::ui
