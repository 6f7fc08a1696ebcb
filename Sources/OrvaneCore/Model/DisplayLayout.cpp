/*
 * Answers lookups by walking the tiled tree and then the floating pane, and works out the staged
 * pane from the centred pane and the put-away flag.
 */
#include "Model/DisplayLayout.h"

namespace orvane {

// The pointers lead into this layout's own optionals, so they last only until a tree is replaced
// or the layout is destroyed.
std::vector<const PaneNode*> DisplayLayout::panes() const {
    std::vector<const PaneNode*> result;
    if (rootPane) result.push_back(&*rootPane);
    if (floatingPane) result.push_back(&*floatingPane);
    return result;
}

const PaneNode* DisplayLayout::leaf(std::string_view id) const {
    for (const PaneNode* tree : panes()) {
        if (const PaneNode* found = tree->findLeaf(id)) return found;
    }
    return nullptr;
}

std::optional<std::string> DisplayLayout::paneID(uint32_t containingWindowID) const {
    for (const PaneNode* tree : panes()) {
        if (const PaneNode* found = tree->findLeafContaining(containingWindowID))
            return found->id();
    }
    return std::nullopt;
}

std::optional<std::string> DisplayLayout::stagedPaneID() const {
    if (centeredPaneID) return centeredPaneID;
    // A floating pane that is itself a split has no single leaf to name, so it yields none.
    if (floatingPane && floatingPane->isLeaf() && !isFloatingPutAway()) return floatingPane->id();
    return std::nullopt;
}

bool DisplayLayout::showsFloatingPane() const {
    return floatingPane && !isFloatingPutAway() && !centeredPaneID;
}

}  // namespace orvane
