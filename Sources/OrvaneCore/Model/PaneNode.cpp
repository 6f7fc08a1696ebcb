/*
 * Implements a binary tree of panes, in which a leaf holds window tabs and a split holds an axis,
 * a ratio and two children. Searches go down the first child before the second, so the earliest
 * match in that order wins. Children are shared pointers to const nodes, which lets copies of a
 * tree share subtrees. The JSON codec writes a node as an object whose one key, leaf or split,
 * names its kind, and reading rebuilds the tree through the factory methods.
 */
#include "Model/PaneNode.h"

#include <algorithm>

#include "Codec/JSONCodec.h"
#include "Model/SplitAxis.h"

namespace orvane {

bool PaneSplit::operator==(const PaneSplit& other) const {
    if (id != other.id || axis != other.axis || ratio != other.ratio) return false;
    auto same = [](const std::shared_ptr<const PaneNode>& a,
                   const std::shared_ptr<const PaneNode>& b) {
        // Equal pointers settle a shared subtree without walking it, and also cover two null
        // children; one null child against a real one is unequal.
        return a == b || (a && b && *a == *b);
    };
    return same(first, other.first) && same(second, other.second);
}

PaneNode PaneNode::leaf(std::string id, std::vector<uint32_t> windowIDs, int64_t activeIndex) {
    return PaneNode(PaneLeaf{std::move(id), std::move(windowIDs), activeIndex});
}

// Each child is moved into a fresh node, so both pointers are set; the searches and the JSON
// writer dereference them without a check.
PaneNode PaneNode::split(std::string id, SplitAxis axis, double ratio, PaneNode first,
                         PaneNode second) {
    return PaneNode(PaneSplit{std::move(id), axis, ratio,
                              std::make_shared<const PaneNode>(std::move(first)),
                              std::make_shared<const PaneNode>(std::move(second))});
}

const std::string& PaneNode::id() const {
    return isLeaf() ? asLeaf().id : asSplit().id;
}

std::optional<std::string> PaneNode::leafID() const {
    if (const auto* leaf = leafIfAny()) return leaf->id;
    return std::nullopt;
}

std::optional<uint32_t> PaneNode::shownWindowID() const {
    const auto* leaf = leafIfAny();
    if (!leaf || leaf->windowIDs.empty()) return std::nullopt;
    // The stored index may lie outside the tabs and is clamped: with 3 windows, 5 shows the tab at
    // index 2 and -1 the one at 0. Empty leaves must return earlier, since last would be -1 and
    // clamp needs a lower bound no greater than the upper.
    int64_t last = static_cast<int64_t>(leaf->windowIDs.size()) - 1;
    return leaf
        ->windowIDs[static_cast<std::size_t>(std::clamp<int64_t>(leaf->activeIndex, 0, last))];
}

// The result points into this tree, so it must not outlive the nodes it was found in.
const PaneNode* PaneNode::findLeaf(std::string_view id) const {
    if (const auto* leaf = leafIfAny()) return leaf->id == id ? this : nullptr;
    const auto& split = asSplit();
    if (const auto* found = split.first->findLeaf(id)) return found;
    return split.second->findLeaf(id);
}

const PaneNode* PaneNode::findLeafContaining(uint32_t windowID) const {
    if (const auto* leaf = leafIfAny()) {
        return std::find(leaf->windowIDs.begin(), leaf->windowIDs.end(), windowID) !=
                       leaf->windowIDs.end()
                   ? this
                   : nullptr;
    }
    const auto& split = asSplit();
    if (const auto* found = split.first->findLeafContaining(windowID)) return found;
    return split.second->findLeafContaining(windowID);
}

// For splits this leads to PaneSplit's comparison, which comes back here for each pair of distinct
// children.
bool PaneNode::operator==(const PaneNode& other) const {
    return node_ == other.node_;
}

void JSONCodec<PaneNode>::write(JSONWriter& writer, const PaneNode& node) {
    writer.beginObject();
    if (const auto* leaf = node.leafIfAny()) {
        writer.key("leaf");
        writer.beginObject();
        writer.key("id");
        writeJSON(writer, leaf->id);
        writer.key("windowIDs");
        writeJSON(writer, leaf->windowIDs);
        writer.key("activeIndex");
        writeJSON(writer, leaf->activeIndex);
        writer.endObject();
    } else {
        const auto& split = node.asSplit();
        writer.key("split");
        writer.beginObject();
        writer.key("id");
        writeJSON(writer, split.id);
        writer.key("axis");
        writeJSON(writer, split.axis);
        writer.key("ratio");
        writeJSON(writer, split.ratio);
        writer.key("first");
        // Recurses, so each child is nested in the same one-key form as the root.
        write(writer, *split.first);
        writer.key("second");
        write(writer, *split.second);
        writer.endObject();
    }
    writer.endObject();
}

PaneNode JSONCodec<PaneNode>::read(const JSONReader& reader) {
    // The position in this array is what which holds below, so leaf must stay at 0.
    static constexpr std::array<std::string_view, 2> cases{"leaf", "split"};
    if (!reader.isObject()) reader.fail("expected an object");
    auto [which, body] = readVariantCase(reader, cases);
    // The body is captured by reference, so the lambda must run before this call returns.
    return withDecodePath(cases[which], [&, &body = body, which = which]() -> PaneNode {
        if (which == 0) {
            return PaneNode::leaf(readMember<std::string>(body, "id"),
                                  readMember<std::vector<uint32_t>>(body, "windowIDs"),
                                  readMember<int64_t>(body, "activeIndex"));
        }
        // Separate statements fix the order in which the members are read; the arguments of a
        // single call would leave it open.
        std::string id = readMember<std::string>(body, "id");
        SplitAxis axis = readMember<SplitAxis>(body, "axis");
        double ratio = readMember<double>(body, "ratio");
        PaneNode first = readMember<PaneNode>(body, "first");
        PaneNode second = readMember<PaneNode>(body, "second");
        return PaneNode::split(std::move(id), axis, ratio, std::move(first), std::move(second));
    });
}

}  // namespace orvane
