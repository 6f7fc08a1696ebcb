#include "Reducer/StateReducer.h"

namespace orvane {

std::optional<PaneNode> StateReducer::activeTree(const OrvaneState& state, std::string_view displayUUID) {
    const std::optional<DisplayLayouts> shown = state.shownLayouts();
    if (!shown) return std::nullopt;
    auto layout = shown->find(std::string(displayUUID));
    if (layout == shown->end()) return std::nullopt;
    return layout->second.rootPane;
}

}  // namespace orvane
