/*
 * Measures and draws the box of a text field. The outline depends on whether the editor is
 * editing, and the text itself comes from that editor, drawn last so that it lies on top of the
 * box.
 */
#include "Declarative/Element.h"
#include "TextField.h"

namespace orvane::ui {

TextSize Element::measureTextField(const Proposal& proposal, LayoutContext& context) const {
    const double line = context.measureWrapped("X", environment.font.resolve(), 1e7, 1).height;
    return {std::max(0.0, proposal.width.value_or(textFieldIdealWidth)),
            line + 2 * textFieldInsets.top};
}

void Element::drawTextField(Canvas& canvas, LayoutContext& context) const {
    const Theme& theme = context.theme();
    const Appearance scheme = environment.colorScheme;
    canvas.continuousRoundedRectPath(frame, 5);
    canvas.fillPath(Paint::named("controlBackgroundColor").resolve(theme, scheme));
    const bool focused = editor && editor->isEditing();
    const double line = focused ? 2 : 1, half = line / 2;
    // A stroke straddles its path, so the path moves in by half the line width: when focused, the
    // 2-point line runs 1 point inside the frame with radius 4.
    canvas.continuousRoundedRectPath(
        {frame.x + half, frame.y + half, frame.width - line, frame.height - line}, 5 - half);
    canvas.setColor(focused ? theme.accent().value_or(Color::systemBlue())
                            : Paint::primary(0.15).resolve(theme, scheme));
    cairo_set_line_width(canvas.cairo(), line);
    cairo_stroke(canvas.cairo());
    if (!editor) return;
    canvas.save();
    canvas.translate(frame.x + textFieldInsets.leading, frame.y);
    editor->draw(canvas);
    canvas.restore();
}

}  // namespace orvane::ui
