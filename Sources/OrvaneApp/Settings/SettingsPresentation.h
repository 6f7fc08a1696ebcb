#pragma once

#include <memory>
#include <string>

#include "Declarative/DeclarativeHost.h"

namespace orvane {

/// Whether the window went off screen since the last build of the view that asks under
/// `key`: true once for each change of `onScreen` from true to false, so a popover it shows
/// can close with its window while a change to true, or a first build off screen, does
/// nothing. Asking is no change of state: it rebuilds nothing.
inline bool leftTheScreen(ui::BuildContext& context, const std::string& key, bool onScreen) {
    auto last = context.state<std::shared_ptr<bool>>(key, std::make_shared<bool>(onScreen));
    const bool left = *last.get() && !onScreen;
    *last.get() = onScreen;
    return left;
}

}  // namespace orvane
