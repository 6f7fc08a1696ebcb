/*
 * Keeps one app picker with its holder view and hands back the same holder until a different key
 * asks.
 */
#include "Palette/HostedAppPicker.h"

namespace orvane {

std::shared_ptr<ui::View> HostedAppPicker::view(const std::string& key,
                                                std::set<std::string> excluding,
                                                AppPicker::OnPick onPick,
                                                std::function<void()> onDone,
                                                const Surroundings& surroundings) {
    if (picker_ && key_ == key) {
        if (excluding != excluded_) picker_->setExcluding(excluded_ = std::move(excluding));
        return holder_;
    }
    auto found = surroundings ? surroundings() : std::nullopt;
    // Returning here leaves any earlier picker, holder and key in place.
    if (!found) return nullptr;
    // Copied before the move below, so the next call with this key can tell whether the exclusions
    // changed.
    excluded_ = excluding;
    picker_ = std::make_shared<AppPicker>(action_, std::move(excluding), std::move(onPick),
                                          std::move(onDone), *found);
    key_ = key;
    holder_ = std::make_shared<ui::View>(ui::ViewRect{0, 0, AppPicker::width, height_});
    const double height = picker_->frame().height;
    // Aligns the top edges: a 150-point picker in a 400-point holder gets y 250.
    picker_->setFrame({0, height_ - height, AppPicker::width, height});
    holder_->addSubview(picker_);
    // Held weakly, so a picker replaced before this turn is not kept alive for focusing.
    found->runtime.mainQueue().async([picker = std::weak_ptr<AppPicker>(picker_)] {
        if (auto shown = picker.lock()) shown->omnibox().focus();
    });
    return holder_;
}

}  // namespace orvane
