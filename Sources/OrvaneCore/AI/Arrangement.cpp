/*
 * Resolves the tree first, since without one there is nothing to focus, then picks the focus by
 * walking items and window numbers side by side.
 */
#include "AI/Arrangement.h"

namespace orvane {

std::optional<Arrangement> Arrangement::resolved(
    std::string workspaceID, std::string displayUUID, const ArrangeNode& layout,
    const std::vector<std::optional<uint32_t>>& windowIDs) {
    auto root = layout.resolved(windowIDs);
    if (!root) return std::nullopt;
    std::optional<uint32_t> focus;
    std::vector<ArrangeItem> items = layout.items();
    // Stops at the shorter list, as missing window numbers count as absent.
    for (std::size_t index = 0; index < items.size() && index < windowIDs.size(); ++index) {
        if (items[index].isTerminal() && windowIDs[index]) {
            focus = windowIDs[index];
            break;
        }
    }
    // A resolved tree has at least one window, so front() is valid.
    if (!focus) focus = root->windowIDs().front();
    return Arrangement{std::move(workspaceID), std::move(displayUUID), std::move(*root), focus};
}

}  // namespace orvane
