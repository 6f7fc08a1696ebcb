/*
 * Joins a search field, a hint line and a Done button into one view that reports picked apps to
 * its host. The field is driven by a description whose callbacks reach the picker through a shared
 * cell holding its address. A query is ranked against the source's index, a pick goes to the host
 * and raises a revision number, and a changed list height is animated into a new layout. Excluded
 * apps or a new revision take effect when update() hands the control a fresh description.
 */
#include "Palette/AppPicker.h"

#include "Palette/PaletteRanking.h"
#include "Support/UnicodeText.h"

namespace orvane {

namespace {

/// A small push button that acts on release inside it.
class SmallButton final : public ui::View {
  public:
    SmallButton(ui::ViewRect frame, std::function<void()> action)
        : View(frame), action_(std::move(action)) {}
    // Takes the press so that the release comes back here, and acts only if the pointer is still
    // inside; a release elsewhere is handled without running the action.
    bool mouse(const ui::MouseEvent& event) override {
        if (event.kind == ui::MouseEvent::Kind::down) return true;
        if (event.kind != ui::MouseEvent::Kind::up) return false;
        if (bounds().contains(event.location.x, event.location.y) && action_) action_();
        return true;
    }

  private:
    std::function<void()> action_;
};

}  // namespace

std::string AppPicker::hintText(const std::string& action) {
    return "\u2191\u2193 select   \u21a9 " + UnicodeText::lowercased(action) + "   esc done";
}

// The starting height is a 38-point field, the 1-point rule and the 30-point hint row, 69 in all.
// surroundings_ must stay declared before source_, which is built from it and not from the
// moved-out parameter.
AppPicker::AppPicker(std::string action, std::set<std::string> excluding, OnPick onPick,
                     std::function<void()> onDone, Surroundings surroundings)
    : View({0, 0, width, 38 + 1 + hintHeight}),
      action_(std::move(action)),
      excluding_(std::move(excluding)),
      onPick_(std::move(onPick)),
      onDone_(std::move(onDone)),
      surroundings_(std::move(surroundings)),
      source_(surroundings_.installedApps, surroundings_.workspace, surroundings_.usage),
      self_(std::make_shared<AppPicker*>(this)) {
    const OmniboxContext& look = surroundings_.omnibox;
    updateLayer([&](ui::Layer& layer) {
        layer.backgroundColor = look.color("labelColor", 0.065);
        layer.cornerRadius = 12;
        layer.masksToBounds = true;
        layer.borderWidth = 1;
        layer.borderColor = OmniboxStyle::accent(look.theme).withAlpha(0.55);
    });
    omnibox_ = description().makeView(coordinator_, look, surroundings_.runtime);
    omnibox_->setFrameSize(width, height_);
    addSubview(omnibox_);
    rule_ = std::make_shared<ui::Separator>(ui::ViewRect{}, look.color("separatorColor", 1));
    addSubview(rule_);
    hint_ = std::make_shared<TextLabel>(ui::ViewRect{}, look.text);
    hint_->setFont(ui::Font{"DejaVu Sans", 11, 400});
    hint_->setTextColor(look.color("tertiaryLabelColor", 1));
    hint_->setText(hintText(action_));
    addSubview(hint_);
    // Holds the cell weakly and not the picker, so a button that outlives the picker does nothing.
    done_ = std::make_shared<SmallButton>(ui::ViewRect{}, [weak = std::weak_ptr(self_)] {
        if (auto self = weak.lock(); self && *self && (*self)->onDone_) (*self)->onDone_();
    });
    auto title = std::make_shared<TextLabel>(ui::ViewRect{0, 2, 48, 16}, look.text);
    title->setFont(ui::Font{"DejaVu Sans", 11, 400});
    title->setTextColor(look.color("labelColor", 0.85));
    title->setText("Done");
    done_->updateLayer([&](ui::Layer& layer) {
        layer.backgroundColor = look.color("controlColor", 1);
        layer.cornerRadius = 5;
    });
    done_->addSubview(title);
    addSubview(done_);
    // layout() uses the omnibox, the rule, the hint and the button without checks, so it must
    // follow the creation of all four.
    layout(height_);
    noteBuilt();
}

// Empties the cell before the members are destroyed. A callback that already holds the cell then
// reads null, and one that comes later cannot lock it.
AppPicker::~AppPicker() {
    *self_ = nullptr;
}

// Makes a complete description from the present state. Its callbacks look the picker up when they
// run, so they see the current excluded set and height, while the placeholder and revision are
// fixed at the time of the call.
OmniboxField AppPicker::description() {
    std::weak_ptr<AppPicker*> weak = self_;
    auto alive = [weak]() -> AppPicker* {
        auto self = weak.lock();
        return self ? *self : nullptr;
    };
    OmniboxField field;
    field.placeholder = "Search apps to " + UnicodeText::lowercased(action_) + "\u2026";
    field.rank = [alive](const std::string& query) {
        AppPicker* self = alive();
        if (!self) return std::vector<PaletteSection>{};
        return PaletteRanking::newTabSections(
            query, self->source_.index(self->excluding_, self->action_), self->source_.boosts());
    };
    field.onChoose = [alive](const PaletteItem& item) {
        if (AppPicker* self = alive()) self->pick(item);
    };
    field.onCancel = [alive] {
        if (AppPicker* self = alive(); self && self->onDone_) self->onDone_();
    };
    field.maxListHeight = maxListHeight;
    field.style = OmniboxStyle::appPicker();
    field.revision = picks_;
    // Reports the target height, not the animated one, so the control does not see the steps in
    // between.
    field.height = [alive] {
        AppPicker* self = alive();
        return self ? self->height_ : 0.0;
    };
    field.setHeight = [alive](double height) {
        if (AppPicker* self = alive()) self->setFieldHeight(height);
    };
    return field;
}

void AppPicker::update() {
    // The coordinator must be the one given to makeView(), as it ties the successive descriptions
    // to the same control.
    description().updateView(*omnibox_, coordinator_, surroundings_.runtime);
}

void AppPicker::setExcluding(std::set<std::string> excluding) {
    excluding_ = std::move(excluding);
    update();
}

// Ignores items that are not picks, and bundles whose identifier cannot be read. Such an app is
// neither recorded as used nor reported, and the query stays as it is.
void AppPicker::pick(const PaletteItem& item) {
    const auto* picked = std::get_if<PaletteItem::Action::Pick>(&item.action.value);
    if (!picked) return;
    auto bundleID = surroundings_.workspace.bundleIdentifierOfBundle(picked->path);
    if (!bundleID) return;
    surroundings_.usage.record(item.id);
    if (onPick_) onPick_(*bundleID, item.title, picked->path);
    // The raised number reaches the control with the queued update below. Queuing it keeps the
    // control from being updated inside its own choose callback.
    ++picks_;
    // The host's next description carries the new revision, which clears the query.
    surroundings_.runtime.mainQueue().async([weak = std::weak_ptr(self_)] {
        if (auto self = weak.lock(); self && *self) (*self)->update();
    });
}

// height_ takes the final value at once and only the layout moves through the steps between. The
// key contains the picker's address, so two pickers open together animate separately.
void AppPicker::setFieldHeight(double height) {
    const double from = height_;
    height_ = height;
    std::weak_ptr<AppPicker*> weak = self_;
    surroundings_.animator.animateValue(
        "app-picker-height:" + std::to_string(reinterpret_cast<std::uintptr_t>(this)), from, height,
        heightAnimation, ui::TimingCurve::easeOut(), [weak](double value) {
            if (auto self = weak.lock(); self && *self) (*self)->layout(value);
        });
}

// Stacks from the bottom: the hint row from 0 to 30, the rule from 30 to 31, the field above it.
// Called for every step of the height animation, so it sets frames and nothing else.
void AppPicker::layout(double fieldHeight) {
    const double total = fieldHeight + 1 + hintHeight;
    const ui::ViewRect f = frame();
    // The field stays at the top: the picker grows and shrinks at its bottom edge.
    setFrame({f.x, f.y + f.height - total, width, total});
    omnibox_->setFrameSize(width, fieldHeight);
    omnibox_->setFrame({0, 1 + hintHeight, width, fieldHeight});
    rule_->setFrame({0, hintHeight, width, 1});
    hint_->setFrame({12, 7, width - 24 - 60, 16});
    done_->setFrame({width - 12 - 48, 6, 48, 18});
}

}  // namespace orvane
