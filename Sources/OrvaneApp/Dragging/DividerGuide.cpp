#include "DividerGuide.h"

#include <algorithm>
#include <cmath>

#include "Geometry/PaneLayoutEngine.h"
#include "ViewWindowContent.h"

namespace orvane {

namespace {

ui::ViewRect sized(double x, double y, double w, double h) {
    return {x, y, std::max(w, 0.0), std::max(h, 0.0)};
}
}  // namespace

DividerGuide::DividerGuide(OverlayContext context, TransientOverlays& transients)
    : context_(context) {
    std::weak_ptr<bool> alive = alive_;
    transients.add([this, alive] {
        if (auto a = alive.lock(); a && *a) hide();
    });
}

DividerGuide::~DividerGuide() {
    *alive_ = false;
    if (panel_) panel_->close();
}

DividerGuide::Frames DividerGuide::frames(SplitAxis axis, double width, double height,
                                          double ratio) {
    const double r = PaneLayoutEngine::clampedRatio(ratio);
    if (axis == SplitAxis::horizontal) {
        const double first = std::round(r * (width - gap)), second = (width - gap) - first;
        return {sized(1, 1, first - 2, height - 2), sized(first + 11, 1, second - 2, height - 2),
                sized(first + 3.5, 4, 3, height - 8)};
    }
    const double first = std::round(r * (height - gap)), second = (height - gap) - first;
    return {sized(1, second + 11, width - 2, first - 2), sized(1, 1, width - 2, second - 2),
            sized(4, second + 3.5, width - 8, 3)};
}

void DividerGuide::show(const DividerHandle& handle, double ratio) {
    axis_ = handle.axis;
    if (!panel_) {
        panel_ = context_.windows.makeWindow({}, platform::WindowLevel::statusBar);
        panel_->setIgnoresMouse(true);
        panel_->setHasShadow(false);
        panel_->setCollectionBehavior(platform::WindowCollection::canJoinAllSpaces);
        const ui::Color accent = context_.theme.accent().value_or(ui::Color::systemBlue());
        content_ = std::make_shared<ui::View>();
        auto box = [&] {
            auto view = std::make_shared<ui::View>();
            view->updateLayer([&](ui::Layer& layer) {
                layer.cornerRadius = 18;
                layer.backgroundColor = accent.withAlpha(0.06);
                layer.borderColor = accent.withAlpha(0.55);
                layer.borderWidth = 1.5;
            });
            content_->addSubview(view);
            return view;
        };
        first_ = box();
        second_ = box();
        line_ = std::make_shared<ui::View>();
        line_->updateLayer([&](ui::Layer& layer) {
            layer.cornerRadius = 1.5;
            layer.backgroundColor = accent.withAlpha(0.95);
        });
        content_->addSubview(line_);
        panel_->setContent(std::make_shared<ui::ViewWindowContent>(content_));
        content_->noteBuilt();
    }
    const platform::ScreenRect frame = context_.toScreen(handle.parentBounds);
    panel_->setFrame(frame);
    content_->setFrame({0, 0, frame.width, frame.height});
    update(ratio);
    panel_->orderFront();
}

void DividerGuide::update(double ratio) {
    if (!panel_) return;
    const Frames f = frames(axis_, content_->frame().width, content_->frame().height, ratio);
    first_->setFrame(f.first);
    second_->setFrame(f.second);
    line_->setFrame(f.line);
}

void DividerGuide::hide() {
    if (panel_ && panel_->isVisible()) panel_->orderOut();
}

}  // namespace orvane
