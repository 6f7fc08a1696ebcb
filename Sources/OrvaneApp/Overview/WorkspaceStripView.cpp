/*
 * Builds a row of rounded pills, finds which one a point belongs to, and restyles them as the
 * active workspace or the drop target changes. Clicks and accessibility presses both end in
 * onSelect with the pill's target. The running offset x_ places the pills while they are added and
 * again when a change of font alters their widths. The resting background kept with a pill lets a
 * drop highlight be undone without knowing which workspace is active.
 */
#include "Overview/WorkspaceStripView.h"

#include <algorithm>

#include "Overlays/TextLabel.h"

namespace orvane {

namespace {

/// One pill: it only carries its accessibility press; the strip takes its events.
class WorkspacePillView : public ui::View {
  public:
    using View::View;
    std::function<void()> onPress;
    bool accessibilityPerformPress() {
        if (!onPress) return false;
        onPress();
        return true;
    }
};

// The label is the pill's first subview, as addPill() leaves it. A pill without subviews, or with
// another kind of view in front, gives null, which callers check.
TextLabel* labelOf(const ui::View& pill) {
    return pill.subviews().empty() ? nullptr
                                   : dynamic_cast<TextLabel*>(pill.subviews().front().get());
}

// Adds 14 points on either side of the text, with a floor of 30: a 40-point label gives 68, a
// 1-point one gives 30 and not 29.
double pillWidth(ui::TextSize label) {
    return std::max(label.width + 28, 30.0);
}

struct PillLook {
    ui::Color background;
    double borderWidth;
    ui::Font font;
    ui::Color text;
};

PillLook look(bool active) {
    if (active)
        return {ui::Color::systemBlue().withAlpha(0.9),
                0,
                {"DejaVu Sans", 13, 600},
                ui::Color::white()};
    return {ui::Color::white(0.1), 0.5, {"DejaVu Sans", 13, 500}, ui::Color::white(0.78)};
}

}  // namespace

// The model pills go in first and "+" last, so a pill's index matches its workspace's index and
// "+" has the highest one.
WorkspaceStripView::WorkspaceStripView(const std::vector<Workspace>& workspaces,
                                       const std::string& activeID,
                                       std::function<void(WorkspaceStripTarget)> select,
                                       OverlayServices& services)
    : onSelect(std::move(select)), services_(services) {
    setAcceptsFirstMouse(true);
    for (const auto& w : workspaces)
        addPill(w.id + "  " + w.name, WorkspaceStripTarget::workspace(w.id), w.id == activeID);
    addPill("+", WorkspaceStripTarget::newWorkspace(), false);
    // x_ already includes the gap after the last pill, which is taken off here: pills of 68 and 30
    // leave x_ at 118 and a strip 108 wide.
    setFrame({0, 0, std::max(x_ - 10, 0.0), height});
}

// Appends one pill at x_ and moves x_ past it. The label is measured after its font is set,
// because the weight decides the width of the pill.
void WorkspaceStripView::addPill(const std::string& title, WorkspaceStripTarget target,
                                 bool active) {
    const PillLook l = look(active);
    auto label = std::make_shared<TextLabel>(ui::ViewRect{}, *services_.text);
    label->setText(title);
    label->setFont(l.font);
    label->setTextColor(l.text);
    const auto size = label->naturalSize();

    const double width = pillWidth(size);
    auto pill = std::make_shared<WorkspacePillView>(ui::ViewRect{x_, 0, width, height});
    auto& a = pill->accessibility();
    a["role"] = "button";
    a["label"] = target.isNewWorkspace() ? "New workspace" : "Workspace " + title;
    if (!target.isNewWorkspace()) a["selected"] = active ? "1" : "0";
    // The handler captures the strip by plain pointer, so a pill must not be pressed after the
    // strip is gone. It reads onSelect at press time, so a callback replaced later is the one that
    // runs.
    pill->onPress = [this, target] {
        if (onSelect) onSelect(target);
    };
    pill->updateLayer([&](ui::Layer& layer) {
        layer.cornerRadius = 15;
        layer.backgroundColor = l.background;
        layer.borderWidth = l.borderWidth;
        layer.borderColor = ui::Color::white(0.18);
    });
    label->setFrame(
        {(width - size.width) / 2, (height - size.height) / 2, size.width, size.height});
    pill->addSubview(label);
    addSubview(pill);
    // The target is moved only here, after the handler above has copied it.
    pills_.push_back({std::move(target), pill, l.background});
    x_ += width + 10;
}

std::optional<WorkspaceStripTarget> WorkspaceStripView::target(ui::ViewPoint p) const {
    for (const auto& pill : pills_) {
        const ui::ViewRect f = pill.view->frame();
        // Pills stand 10 points apart and grow 4 on each side, so the grown areas do not overlap
        // and a 2-point gap between neighbours belongs to neither. Vertically a point may lie from
        // 14 below the pill to 14 above it.
        if (ui::ViewRect{f.x - 4, f.y - 14, f.width + 8, f.height + 28}.contains(p.x, p.y))
            return pill.target;
    }
    return std::nullopt;
}

// Restyles the whole row on every call, so the caller need not say which pill was lit before. A
// point that hits no pill has the same effect as no point.
void WorkspaceStripView::highlightDropTarget(std::optional<ui::ViewPoint> p) {
    const auto t = p ? target(*p) : std::nullopt;
    for (auto& pill : pills_) {
        const bool lit = t && pill.target == *t;
        pill.view->updateLayer([&](ui::Layer& layer) {
            layer.backgroundColor =
                lit ? ui::Color::systemBlue().withAlpha(0.55) : pill.restingBackground;
            layer.borderWidth = lit ? 2 : 0.5;
            layer.borderColor = lit ? ui::Color::systemBlue() : ui::Color::white(0.18);
        });
    }
}

// Can be called with an identifier that no pill has; then every workspace pill becomes inactive.
// The "+" pill is skipped, since it has no active state.
void WorkspaceStripView::setActive(const std::string& id) {
    for (auto& pill : pills_) {
        const std::string* workspace = pill.target.workspaceID();
        if (!workspace) continue;
        const bool active = *workspace == id;
        const PillLook l = look(active);
        pill.view->accessibility()["selected"] = active ? "1" : "0";
        ui::LayerAnimation change;
        change.property = ui::LayerProperty::backgroundColor;
        // Starting from the colour on screen lets a change that arrives during an earlier 0.18 s
        // fade, or while a pill is lit, carry on without a jump.
        change.from = ui::LayerAnimator::current(*pill.view, change.property);
        change.to = l.background;
        change.duration = 0.18;
        services_.layers.add(pill.view, "active", change);
        pill.view->updateLayer([&](ui::Layer& layer) { layer.borderWidth = l.borderWidth; });
        // Keeps the highlight in step: the next highlightDropTarget() returns the pill to this
        // colour, not to the one it was built with.
        pill.restingBackground = l.background;
        if (auto* label = labelOf(*pill.view)) {
            label->setTextColor(l.text);
            label->setFont(l.font);
        }
    }
    // The active weight is wider than the resting one.
    layoutPills();
}

// Runs the same placement as addPill() over the existing pills, from x_ = 0. Label fonts must be
// set before the call, because the widths come from naturalSize().
void WorkspaceStripView::layoutPills() {
    x_ = 0;
    for (auto& pill : pills_) {
        TextLabel* label = labelOf(*pill.view);
        const ui::TextSize size = label ? label->naturalSize() : ui::TextSize{};
        const double width = pillWidth(size);
        pill.view->setFrame({x_, 0, width, height});
        if (label)
            label->setFrame(
                {(width - size.width) / 2, (height - size.height) / 2, size.width, size.height});
        x_ += width + 10;
    }
    const ui::ViewRect f = frame();
    const double width = std::max(x_ - 10, 0.0);
    // Half of the width change goes to each side: a strip at x = 100 that grows from 200 to 220
    // moves to x = 90.
    setFrame({f.x + (f.width - width) / 2, f.y, width, height});
}

bool WorkspaceStripView::accessibilityPress(std::size_t index) {
    if (index >= pills_.size()) return false;
    // The cast holds because addPill() is the one place that fills pills_, and it stores a
    // WorkspacePillView.
    return static_cast<WorkspacePillView&>(*pills_[index].view).accessibilityPerformPress();
}

// Answers with the strip itself and not a pill, so that mouse() gets the click and can apply the
// wider areas of target().
ui::View* WorkspaceStripView::hitTest(ui::ViewPoint p) {
    return !isHidden() && frame().contains(p.x, p.y) ? this : nullptr;
}

bool WorkspaceStripView::mouse(const ui::MouseEvent& event) {
    // Selection happens on the press. The release is reported as handled too, while other kinds of
    // event are left to the caller.
    if (event.kind != ui::MouseEvent::Kind::down) return event.kind == ui::MouseEvent::Kind::up;
    if (auto t = target(event.location); t && onSelect) onSelect(*t);
    return true;
}

}  // namespace orvane
