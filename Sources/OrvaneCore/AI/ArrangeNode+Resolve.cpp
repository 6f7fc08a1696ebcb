/*
 * Flattens an arrange tree into its items and later rebuilds the tree with the window numbers
 * found for them. The link between the two is position: entry n of the number list belongs to item
 * n of the flat list. Both walks therefore have to go depth first, first side before second.
 */
#include <set>

#include "AI/ArrangeNode.h"

namespace orvane {

namespace {

void collectItems(const ArrangeNode& node, std::vector<ArrangeItem>& items) {
    if (const auto* tabs = node.tabsIfAny()) {
        items.insert(items.end(), tabs->items.begin(), tabs->items.end());
        return;
    }
    const auto& split = *node.splitIfAny();
    collectItems(*split.first, items);
    collectItems(*split.second, items);
}

/// `cursor` walks the window numbers in item order across the whole tree; `placed` holds
/// the numbers already given a tab.
std::optional<ArrangedNode> resolveNode(const ArrangeNode& node,
                                        const std::vector<std::optional<uint32_t>>& windowIDs,
                                        std::size_t& cursor, std::set<uint32_t>& placed) {
    if (const auto* tabs = node.tabsIfAny()) {
        std::vector<uint32_t> group;
        for (std::size_t item = 0; item < tabs->items.size(); ++item, ++cursor) {
            // A missing number skips the item, yet the loop header still advances the cursor, so
            // later items keep their own numbers.
            if (cursor >= windowIDs.size() || !windowIDs[cursor]) continue;
            // A window gets one tab in the whole tree, at its first place. With tabs [a, b] beside
            // [c] and numbers 7, none, 7, the left group is [7], the right one is empty, and the
            // split shrinks to that left group.
            if (placed.insert(*windowIDs[cursor]).second) group.push_back(*windowIDs[cursor]);
        }
        if (group.empty()) return std::nullopt;
        return ArrangedNode::tabs(std::move(group));
    }
    const auto& split = *node.splitIfAny();
    auto first = resolveNode(*split.first, windowIDs, cursor, placed);
    auto second = resolveNode(*split.second, windowIDs, cursor, placed);
    // A side without windows vanishes and the other takes its whole area; with both empty the
    // result is none.
    if (!first) return second;
    if (!second) return first;
    return ArrangedNode::split(split.axis, split.ratio, std::move(*first), std::move(*second));
}

}  // namespace

std::vector<ArrangeItem> ArrangeNode::items() const {
    std::vector<ArrangeItem> items;
    collectItems(*this, items);
    return items;
}

std::optional<ArrangedNode> ArrangeNode::resolved(
    const std::vector<std::optional<uint32_t>>& windowIDs) const {
    std::size_t cursor = 0;
    std::set<uint32_t> placed;
    return resolveNode(*this, windowIDs, cursor, placed);
}

}  // namespace orvane
