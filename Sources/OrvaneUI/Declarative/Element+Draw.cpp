/*
 * Paints one laid-out element and, by recursion, its subtree. Opacity, the disabled state and a
 * running transition are first reduced to one alpha and one offset, which also decide whether
 * anything needs drawing at all. The node's kind then picks the branch that paints it, with
 * colours resolved from the element's environment and the context's theme. Frames share one
 * coordinate space throughout the tree, so children are drawn without moving to their parent's
 * origin. Past the early returns there is a single way out, which closes the group and restores
 * the canvas.
 */
#include <algorithm>
#include <cmath>

#include "Declarative/Controls.h"
#include "Declarative/Element.h"
#include "Declarative/SliderControl.h"
#include "Symbols.h"

namespace orvane::ui {

namespace {

// Only builds the path; the caller fills or strokes it. A circle takes the shorter side and is
// centred: in a 40 by 20 rectangle it is 20 across and starts 10 points in.
void shapePath(Canvas& canvas, const Node::Shape& shape, const ViewRect& rect) {
    using Kind = Node::Shape::Kind;
    switch (shape.kind) {
        case Kind::rectangle:
            cairo_rectangle(canvas.cairo(), rect.x, rect.y, rect.width, rect.height);
            return;
        case Kind::roundedRectangle:
            canvas.continuousRoundedRectPath(rect, shape.cornerRadius);
            return;
        case Kind::capsule:
            canvas.roundedRectPath(rect, std::min(rect.width, rect.height) / 2);
            return;
        case Kind::circle: {
            const double side = std::min(rect.width, rect.height);
            canvas.ellipsePath(
                {rect.x + (rect.width - side) / 2, rect.y + (rect.height - side) / 2, side, side});
            return;
        }
    }
}

}  // namespace

void Element::draw(Canvas& canvas, LayoutContext& context) const {
    const auto& attributes = node.attributes();
    // Groups nest, so alphas multiply down the tree: a disabled node at opacity 0.8 is drawn at
    // 0.36, and a child at 0.5 inside it shows at 0.18.
    double alpha = attributes.opacity * (attributes.disabled ? 0.45 : 1);
    double dx = 0, dy = 0;
    if (transitionProgress < 1 && attributes.transition) {
        const Transition& transition = *attributes.transition;
        if (transition.kind == Transition::Kind::opacity) {
            alpha *= transitionProgress;
        } else {
            if (transition.fades) alpha *= transitionProgress;
            // The share of the way still to go. At progress 0.25 a 40 point high node that moves
            // from the top edge is drawn 30 points above its place. The frame itself stays put;
            // only the drawing shifts.
            const double rest = 1 - transitionProgress;
            switch (transition.edge) {
                case Edge::top:
                    dy = -rest * frame.height;
                    break;
                case Edge::bottom:
                    dy = rest * frame.height;
                    break;
                case Edge::leading:
                    dx = -rest * frame.width;
                    break;
                case Edge::trailing:
                    dx = rest * frame.width;
                    break;
            }
        }
    }
    // Skips the whole subtree, since the children would be blended with the same zero alpha.
    if (alpha <= 0) return;
    cairo_t* cr = canvas.cairo();
    // Nothing of a node outside the clip shows (a scroll view's rows out of sight).
    double clipX0, clipY0, clipX1, clipY1;
    cairo_clip_extents(cr, &clipX0, &clipY0, &clipX1, &clipY1);
    // The offset is added by hand because the canvas is not translated yet, while the clip extents
    // are in the current coordinates. Children are skipped along with the node, even where they
    // reach beyond its frame.
    if (frame.x + dx >= clipX1 || frame.maxX() + dx <= clipX0 || frame.y + dy >= clipY1 ||
        frame.maxY() + dy <= clipY0)
        return;
    const bool grouped = alpha < 1;
    canvas.save();
    canvas.translate(dx, dy);
    // The subtree is drawn at full strength into a group and blended once at the end, so
    // overlapping parts do not show through each other. A return between here and the pop would
    // leave the group open.
    if (grouped) cairo_push_group(cr);

    const Theme& theme = context.theme();
    const Appearance scheme = environment.colorScheme;
    const Color foreground = environment.foreground.resolve(theme, scheme);
    const Node::Kind& kind = node.kind();
    auto drawChildren = [&] {
        for (const auto& child : children) child->draw(canvas, context);
    };

    // The first child is the decorated node and the second its decoration; only the drawing order
    // tells an overlay from a background.
    if (const auto* decorated = std::get_if<Node::Decorated>(&kind)) {
        if (decorated->overlay) {
            children[0]->draw(canvas, context);
            children[1]->draw(canvas, context);
        } else {
            children[1]->draw(canvas, context);
            children[0]->draw(canvas, context);
        }
    } else if (const auto* shape = std::get_if<Node::Shape>(&kind)) {
        if (shape->gradient) {
            std::vector<GradientStop> stops;
            for (const auto& stop : shape->gradient->stops)
                stops.push_back({stop.offset, stop.paint.resolve(theme, scheme)});
            shapePath(canvas, *shape, frame);
            const auto& g = *shape->gradient;
            // Start and end are fractions of the frame: 0.5 across a frame at x 10 and 100 wide is
            // x 60.
            canvas.fillPathWithGradient(
                {frame.x + g.startX * frame.width, frame.y + g.startY * frame.height},
                {frame.x + g.endX * frame.width, frame.y + g.endY * frame.height}, stops);
        }
        // The foreground colour steps in only for a shape with no fill, gradient or stroke, so a
        // shape with just a stroke stays hollow. A fill given along with a gradient is painted
        // over it.
        if (shape->fill || (!shape->gradient && !shape->stroke)) {
            shapePath(canvas, *shape, frame);
            canvas.fillPath(shape->fill ? shape->fill->resolve(theme, scheme) : foreground);
        }
        if (shape->stroke && shape->strokeWidth > 0) {
            // The shape inset by half the line, stroked: the line lies inside the edge, as a
            // clipped stroke would, without the clip's mask over the whole shape.
            const double half = shape->strokeWidth / 2;
            Node::Shape inset = *shape;
            // The radius shrinks with the path to keep the outer edge's curve: radius 8 with a 2
            // point line is stroked along radius 7, and the line covers the outermost 2 points of
            // the frame.
            inset.cornerRadius = std::max(0.0, shape->cornerRadius - half);
            shapePath(canvas, inset,
                      {frame.x + half, frame.y + half, std::max(0.0, frame.width - 2 * half),
                       std::max(0.0, frame.height - 2 * half)});
            canvas.setColor(shape->stroke->resolve(theme, scheme));
            cairo_set_line_width(cr, shape->strokeWidth);
            cairo_stroke(cr);
        }
    } else if (const auto* text = std::get_if<Node::Text>(&kind)) {
        if (!text->text.empty() && frame.width > 0) {
            // A font set in drawnFont wins, then the text's own, then the one inherited from the
            // environment.
            const Font font = drawnFont.value_or(text->font.value_or(environment.font).resolve());
            context.text().drawWrapped(canvas, text->text, font, foreground, frame,
                                       {frame.width, text->lineLimit, text->alignment});
        }
    } else if (const auto* symbol = std::get_if<Node::Symbol>(&kind)) {
        if (auto found = Symbols::find(symbol->name))
            found->draw(canvas, frame.x, frame.y, symbol->pointSize, symbol->weight, foreground);
    } else if (const auto* picture = std::get_if<Node::Picture>(&kind)) {
        if (picture->image) {
            if (picture->image->isTemplate()) {
                // A template image takes the foreground colour through its alpha. The group
                // takes the clip's extents, so the clip is narrowed to the image first.
                cairo_save(cr);
                cairo_rectangle(cr, frame.x, frame.y, frame.width, frame.height);
                cairo_clip(cr);
                cairo_push_group(cr);
                picture->image->draw(canvas, frame);
                cairo_pattern_t* mask = cairo_pop_group(cr);
                // The colour is set after the pop because popping a group brings back the state
                // saved at its push. The popped pattern belongs to this code and has to be
                // destroyed.
                canvas.setColor(foreground);
                cairo_mask(cr, mask);
                cairo_pattern_destroy(mask);
                cairo_restore(cr);
            } else {
                picture->image->draw(canvas, frame);
            }
        }
    } else if (const auto* button = std::get_if<Node::Button>(&kind)) {
        const double radius = button->size == ControlSize::large ? 7 : 5;
        if (button->style == ButtonStyle::standard) {
            canvas.continuousRoundedRectPath(frame, radius);
            canvas.fillPath(Paint::named("controlBackgroundColor").resolve(theme, scheme));
            // The half point inset keeps the 1 point line inside the frame: with the frame at x 10
            // the path runs at 10.5 and the line covers 10 to 11.
            canvas.continuousRoundedRectPath(
                {frame.x + 0.5, frame.y + 0.5, frame.width - 1, frame.height - 1}, radius - 0.5);
            canvas.setColor(Paint::primary(0.16).resolve(theme, scheme));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        } else if (button->style == ButtonStyle::prominent) {
            canvas.continuousRoundedRectPath(frame, radius);
            canvas.fillPath(theme.accent().value_or(Color::systemBlue()));
        }
        // The label comes last, over the background. A style other than the two above gets no
        // background.
        drawChildren();
    } else if (std::holds_alternative<Node::Scroll>(kind)) {
        // The clip holds until the restore at the end, so it covers the children and nothing after
        // them. No scroll offset is applied here; the children's frames have to include it
        // already.
        cairo_rectangle(cr, frame.x, frame.y, frame.width, frame.height);
        cairo_clip(cr);
        drawChildren();
    } else if (const auto* custom = std::get_if<Node::Custom>(&kind)) {
        // The callback draws in its own space, with the origin at the frame's top left, and cannot
        // paint outside the frame. The inner save and restore keep its state changes from the code
        // below.
        if (custom->draw) {
            canvas.save();
            canvas.translate(frame.x, frame.y);
            cairo_rectangle(cr, 0, 0, frame.width, frame.height);
            cairo_clip(cr);
            custom->draw(canvas, {0, 0, frame.width, frame.height}, environment);
            canvas.restore();
        }
    } else if (const auto* slider = std::get_if<Node::Slider>(&kind)) {
        SliderControl::draw(canvas, *slider, frame, theme, scheme);
    } else if (std::holds_alternative<Node::TextField>(kind)) {
        drawTextField(canvas, context);
    } else if (std::holds_alternative<Node::Divider>(kind)) {
        canvas.fillRect(frame, Paint::named("separatorColor").resolve(theme, scheme));
    } else if (std::holds_alternative<Node::Toggle>(kind)) {
        controls::drawToggle(canvas, *this, context);
    } else if (std::holds_alternative<Node::Presentation>(kind)) {
        // The presented content is drawn by the host, over everything.
        children[0]->draw(canvas, context);
    } else {
        // The remaining kinds paint nothing of their own.
        drawChildren();
    }

    // The pop has to come before the restore, since the group was pushed after the save and the
    // two must nest.
    if (grouped) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    canvas.restore();
}

}  // namespace orvane::ui
