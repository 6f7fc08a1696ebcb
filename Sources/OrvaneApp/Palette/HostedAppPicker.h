#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Palette/AppPicker.h"
#include "View.h"

namespace orvane {

/// The app picker as a declarative page hosts it (`Node::hosting`): the picker at the top of
/// a holder of a fixed height, since it lays itself out upward and keeps its top edge as its
/// list grows and shrinks. One picker is kept while the same `key` asks (a page rebuilt while
/// adding keeps its query and focus; only its exclusions follow), another key makes a new one,
/// focused on the next main-queue turn. Main thread only.
class HostedAppPicker {
  public:
    using Surroundings = std::function<std::optional<AppPicker::Surroundings>()>;

    /// `action` is the picker's verb ("Pin", "Float"); `height` the holder's.
    HostedAppPicker(std::string action, double height)
        : action_(std::move(action)), height_(height) {}

    /// The holder of `key`'s picker; the callbacks are taken only when a picker is made.
    /// Null when `surroundings` gives none (no palette to search with).
    std::shared_ptr<ui::View> view(const std::string& key, std::set<std::string> excluding,
                                   AppPicker::OnPick onPick, std::function<void()> onDone,
                                   const Surroundings& surroundings);
    /// The last picker made; null before the first.
    AppPicker* picker() const { return picker_.get(); }

  private:
    std::string action_;
    double height_;
    std::shared_ptr<AppPicker> picker_;
    std::shared_ptr<ui::View> holder_;
    std::string key_;
    std::set<std::string> excluded_;
};

}  // namespace orvane
