/*
 * Builds the page that asks whether windows open tiled or floating, as two clickable cards between
 * a heading and some notes. body() calls option() for both cards, option() puts a miniature()
 * above its texts, and miniature() arranges two pane() shapes. No choice is stored here: the
 * selected look is worked out from mode on each build, and a tap leaves through select, so a card
 * looks selected only once the page is built again with the new mode.
 */
#include "Onboarding/FirstLayoutPicker.h"

#include <cmath>

#include "Model/DisplayMode.h"

namespace orvane {

namespace {

using ui::Node;
using ui::Paint;
using ui::TextFont;
using ui::TextStyle;

/// A pane of `width` × `height` placed `dx`, `dy` (y down) from the centre of its stack.
Node offsetPane(const Paint& colour, double width, double height, double dx, double dy) {
    // A stack centres the padded frame, so padding on one side moves the pane by half of it; hence
    // the factor 2. With dx = -33, trailing becomes 66, a pane 76 wide fills a frame of 142, and
    // its centre lies 33 left of the middle. A zero offset adds no padding.
    ui::EdgeInsets shift;
    (dx > 0 ? shift.leading : shift.trailing) = 2 * std::abs(dx);
    (dy > 0 ? shift.top : shift.bottom) = 2 * std::abs(dy);
    return FirstLayoutPicker::pane(colour).frame(width, height).padding(shift);
}

}  // namespace

Node FirstLayoutPicker::pane(const Paint& colour) {
    constexpr double radius = 7;
    // The window colour goes under the 24% tint, so overlapping panes don't mix their tints. The
    // capsule's unbounded frame fills the pane, which lets topLeading hold it in the corner
    // instead of the stack's centre.
    return Node::zstack(
        {Node::roundedRectangle(radius).fill(Paint::named("windowBackgroundColor")),
         Node::roundedRectangle(radius).fill(colour.withOpacity(0.24)),
         Node::capsule()
             .fill(colour.withOpacity(0.75))
             .frame(22, 4)
             .padding(7)
             .frame(ui::Node::Frame{std::nullopt, std::nullopt, std::nullopt, ui::infinity,
                                    std::nullopt, ui::infinity, ui::Alignment::topLeading()}),
         Node::roundedRectangle(radius).strokeInside(colour.withOpacity(0.55), 1)});
}

Node FirstLayoutPicker::miniature(bool tiled) {
    const Paint indigo = Paint::named("systemIndigoColor");
    const Paint teal = Paint::named("systemTealColor");
    std::vector<Node> panes;
    // Measured from the centre, indigo spans -71 to 5 and teal 10.5 to 71.5, which leaves a gap of
    // 5.5 and fits the width of 160.
    if (tiled) {
        panes.push_back(offsetPane(indigo, 76, 78, -33, 0));
        panes.push_back(offsetPane(teal, 61, 78, 41, 0));
    } else {
        // Here indigo spans -70 to 26 and teal -16.5 to 70.5, so they overlap; teal comes later in
        // the stack and covers indigo.
        panes.push_back(offsetPane(indigo, 96, 59, -22, -10));
        panes.push_back(offsetPane(teal, 87, 56, 27, 12));
    }
    return Node::zstack(std::move(panes)).frame(miniatureWidth, miniatureHeight);
}

Node FirstLayoutPicker::option(DisplayMode cardMode, const std::string& title,
                               const std::string& detail) const {
    const bool selected = cardMode == mode;
    constexpr double radius = 15;
    const Paint accentPaint = Paint::fixed(accent);
    Node content = Node::vstack({miniature(cardMode == DisplayMode::tiled),
                                 Node::text(title, TextFont::styled(TextStyle::headline)),
                                 Node::text(detail, TextFont::styled(TextStyle::callout))
                                     .foreground(Paint::secondary())
                                     .multilineAlignment(ui::TextAlignment::centred)},
                                ui::HorizontalAlignment::centre, 6)
                       .padding(14)
                       .fillWidth();
    // The unbounded frame takes the whole card when laid over it, which is what brings the symbol
    // to the top trailing corner.
    Node badge = Node::symbol(selected ? "checkmark.circle.fill" : "circle",
                              TextFont::size(TextStyle::title3))
                     .foreground(selected ? accentPaint : Paint::secondary())
                     .padding(10)
                     .frame(ui::Node::Frame{
                         std::nullopt,
                         std::nullopt,
                         std::nullopt,
                         ui::infinity,
                         std::nullopt,
                         ui::infinity,
                         {ui::HorizontalAlignment::trailing, ui::VerticalAlignment::top}});
    // Copied so that the tap handler owns its callback: the picker may be a temporary that is gone
    // before the click comes.
    auto select = this->select;
    // The identifier indexes displayModeRawValues with the enum's number, so the table and
    // DisplayMode must keep the same order.
    return content
        .background(Node::roundedRectangle(radius).fill(selected ? accentPaint.withOpacity(0.08)
                                                                 : Paint::primary(0.035)))
        .overlay(Node::roundedRectangle(radius).strokeInside(
            selected ? accentPaint : Paint::secondary(0.22), selected ? 2 : 1))
        .overlay(badge)
        .onTap([select, cardMode] {
            if (select) select(cardMode);
        })
        .identifier("onboarding.layout." +
                    std::string(displayModeRawValues[static_cast<std::size_t>(cardMode)]));
}

// The "Accessibility verified" line is fixed text with no check behind it, so this page must be
// shown only while access is granted.
Node FirstLayoutPicker::body() const {
    const TextFont callout = TextFont::styled(TextStyle::callout);
    return Node::vstack(
        {Node::hstack(
             {Node::symbol("checkmark.circle.fill", TextFont::size(TextStyle::callout), 500),
              Node::text("Accessibility verified", TextFont::styled(TextStyle::callout, 500))},
             ui::VerticalAlignment::centre, 6)
             .foreground(Paint::secondary()),
         Node::text("How should your windows open?", TextFont::styled(TextStyle::largeTitle, 700))
             .multilineAlignment(ui::TextAlignment::centred),
         Node::hstack(
             {option(DisplayMode::tiled, "Tiled", "Fit windows side by side."),
              option(DisplayMode::floating, "Floating", "Move and overlap windows freely.")},
             ui::VerticalAlignment::centre, 14),
         Node::text("Applies to all connected displays. Change each one later in Settings → "
                    "Displays.",
                    callout)
             .multilineAlignment(ui::TextAlignment::centred),
         Node::text("Starting enables shortcuts and may reveal hidden apps.", callout)
             .foreground(Paint::secondary())
             .multilineAlignment(ui::TextAlignment::centred)
             .frame(ui::Node::Frame{std::nullopt, std::nullopt, std::nullopt, 490, std::nullopt,
                                    std::nullopt, ui::Alignment::centre()})},
        ui::HorizontalAlignment::centre, 14);
}

}  // namespace orvane
