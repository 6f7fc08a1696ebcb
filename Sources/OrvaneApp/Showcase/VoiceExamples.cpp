/*
 * Builds the gallery as a looping preview beside a column of clickable rows, both derived from one
 * VoiceGallery value held in the build context's state. A click changes a copy of that value and
 * stores it back, and a later build reads the selected example, the before flag and the replay
 * count from it. The rows come from the list given at construction.
 */
#include "VoiceExamples.h"

#include "Showcase/VoiceExampleCatalogue.h"
#include "Showcase/VoiceGallery.h"
#include "VoiceShowcase.h"

namespace orvane::showcase {

using ui::Node;
using ui::Paint;

VoiceExamples::VoiceExamples(VoiceTrigger trigger)
    : trigger(trigger), listed(VoiceExampleCatalogue::examples()) {}

// The gallery is read once at the top, so the preview and the rows of one build agree on what is
// selected.
Node VoiceExamples::body(ui::BuildContext& context, const ShowcaseServices& services) const {
    const auto state = context.state<VoiceGallery>("voiceExamples.gallery", VoiceGallery{});
    const VoiceGallery gallery = state.get();
    const bool reduceMotion = context.theme().reduceMotion();
    // A theme without an accent colour falls back to system blue.
    const Paint accent = Paint::fixed(context.theme().accent().value_or(ui::Color::systemBlue()));

    // Each replay is a new identity: the preview's loop starts again from its first instant.
    Node preview =
        VoiceShowcase{gallery.selected, trigger, gallery.before}
            .node(context, "voiceExamples.preview." + std::to_string(gallery.replay), services)
            .frame({std::nullopt, std::nullopt, std::nullopt, 352, std::nullopt, ui::infinity, {}});
    preview = preview.identifier(previewIdentifier);

    // The caption is the column's first child, so the rows start at the second.
    std::vector<Node> column;
    column.push_back(Node::text(caption, ui::TextFont::styled(ui::TextStyle::caption))
                         .foreground(Paint::secondary())
                         .fillWidth(ui::HorizontalAlignment::leading)
                         .padding({0, 10, 4, 0}));
    for (VoiceExample e : listed) {
        const bool selected = e == gallery.selected;
        Node indicator;
        // The gallery decides what a row shows at its right end; reduced motion is passed along
        // because it bears on that choice. The two symbol cases fill an 18 by 18 frame, while
        // Before and After are plain text.
        switch (gallery.indicator(e, reduceMotion)) {
            case VoiceGallery::Indicator::play:
                indicator =
                    Node::symbol("play.fill", 9, 600).foreground(Paint::secondary()).frame(18, 18);
                break;
            case VoiceGallery::Indicator::replay:
                indicator =
                    Node::symbol("arrow.clockwise", 12, 600).foreground(accent).frame(18, 18);
                break;
            case VoiceGallery::Indicator::before:
            case VoiceGallery::Indicator::after:
                // Both cases share this branch, so the indicator is asked again to pick the word.
                indicator =
                    Node::text(gallery.indicator(e, reduceMotion) == VoiceGallery::Indicator::before
                                   ? "Before"
                                   : "After",
                               ui::TextFont::styled(ui::TextStyle::caption))
                        .foreground(accent);
                break;
        }
        // A selected row differs in weight, 600 against 400, and in its background, 14 % accent
        // against a fully transparent fill. The layout is the same either way, with a fixed height
        // of 35. A long phrase stays on one line and may shrink to 85 %.
        Node label =
            Node::hstack(
                {Node::symbol(std::string(symbol(e)), 13, 600).foreground(accent).frame(20, 20),
                 Node::text(std::string(phrase(e)),
                            ui::TextFont::styled(ui::TextStyle::body, selected ? 600 : 400))
                     .lineLimit(1)
                     .minimumScale(0.85),
                 Node::spacer(0), indicator},
                ui::VerticalAlignment::centre, 8)
                .padding(10, 0)
                .frame(std::nullopt, 35)
                .background(
                    Node::roundedRectangle(9).fill(accent.withOpacity(selected ? 0.14 : 0)));
        // The row's id is made from the example's raw value, so an example listed twice would give
        // two rows the same id.
        column.push_back(Node::button(
                             label,
                             [state, e, reduceMotion] {
                                 // The state is read at the time of the click, not taken from the
                                 // gallery this build saw, so a click after another change works
                                 // on the current value. The handle, the example and the motion
                                 // setting are captured by value because the handler runs after
                                 // body has returned.
                                 VoiceGallery next = state.get();
                                 next.click(e, reduceMotion);
                                 state.set(next);
                             },
                             ui::ButtonStyle::plain)
                             .identifier(VoiceGallery::identifier(e))
                             .id("voiceExamples.row." + std::string(rawValue(e))));
    }
    Node list = Node::vstack(std::move(column), ui::HorizontalAlignment::centre, 3)
                    .frame({std::nullopt, std::nullopt, 240, 300, std::nullopt, std::nullopt, {}});
    return Node::hstack({preview, list}, ui::VerticalAlignment::centre, 20).fillWidth();
}

}  // namespace orvane::showcase
