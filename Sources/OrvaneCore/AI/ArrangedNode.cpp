/*
 * Passes the node's variant to the generic JSON code in both directions, and flattens a tree into
 * its window numbers by recursion.
 */
#include "AI/ArrangedNode.h"

#include "Codec/JSONVariant.h"

namespace orvane {

void JSONCodec<ArrangedNode>::write(JSONWriter& writer, const ArrangedNode& node) {
    writeJSON(writer, node.variant());
}

ArrangedNode JSONCodec<ArrangedNode>::read(const JSONReader& reader) {
    return ArrangedNode(readValue<ArrangedNode::Variant>(reader));
}

}  // namespace orvane

namespace orvane {

namespace {

// Appends to one vector shared by the whole recursion, so no lists are merged on the way up. A
// node that is not tabs must be a split, so the dereference below holds.
void collectWindowIDs(const ArrangedNode& node, std::vector<uint32_t>& windowIDs) {
    if (const auto* tabs = node.tabsIfAny()) {
        windowIDs.insert(windowIDs.end(), tabs->windowIDs.begin(), tabs->windowIDs.end());
        return;
    }
    const auto& split = *node.splitIfAny();
    collectWindowIDs(*split.first, windowIDs);
    collectWindowIDs(*split.second, windowIDs);
}

}  // namespace

std::vector<uint32_t> ArrangedNode::windowIDs() const {
    std::vector<uint32_t> windowIDs;
    collectWindowIDs(*this, windowIDs);
    return windowIDs;
}

}  // namespace orvane
