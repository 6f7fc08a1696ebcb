#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Codec/JSONField.h"
#include "Model/SplitAxis.h"

namespace orvane {

class PaneNode;

/// A pane: tabs in tab order and the index of the tab shown. The index is not kept in
/// range; readers clamp it (`PaneNode::shownWindowID`).
struct PaneLeaf {
    std::string id;
    std::vector<uint32_t> windowIDs;
    int64_t activeIndex = 0;

    bool operator==(const PaneLeaf&) const = default;
};

/// A division of space: `ratio` is the share given to `first` (left or top).
struct PaneSplit {
    std::string id;
    SplitAxis axis = SplitAxis::horizontal;
    double ratio = 0.5;
    std::shared_ptr<const PaneNode> first;   ///< never null
    std::shared_ptr<const PaneNode> second;  ///< never null

    const PaneNode& firstNode() const { return *first; }
    const PaneNode& secondNode() const { return *second; }
    bool operator==(const PaneSplit& other) const;
};

/// One node of the pane tree, a leaf or a split. A value: subtrees are immutable and
/// shared between copies, so copying is cheap and a change always builds a new tree.
class PaneNode {
  public:
    /// An empty leaf with an empty identifier.
    PaneNode() : node_(PaneLeaf{}) {}
    PaneNode(PaneLeaf leaf) : node_(std::move(leaf)) {}
    PaneNode(PaneSplit split) : node_(std::move(split)) {}

    static PaneNode leaf(std::string id, std::vector<uint32_t> windowIDs, int64_t activeIndex = 0);
    static PaneNode split(std::string id, SplitAxis axis, double ratio, PaneNode first,
                          PaneNode second);

    bool isLeaf() const { return node_.index() == 0; }
    bool isSplit() const { return node_.index() == 1; }
    /// Precondition: the node is of that variant.
    const PaneLeaf& asLeaf() const { return std::get<PaneLeaf>(node_); }
    const PaneSplit& asSplit() const { return std::get<PaneSplit>(node_); }
    const PaneLeaf* leafIfAny() const { return std::get_if<PaneLeaf>(&node_); }
    const PaneSplit* splitIfAny() const { return std::get_if<PaneSplit>(&node_); }
    const std::variant<PaneLeaf, PaneSplit>& variant() const { return node_; }

    /// The identifier of the leaf or the split.
    const std::string& id() const;
    /// The identifier of a leaf; absent for a split.
    std::optional<std::string> leafID() const;
    /// The tab at the active index clamped into range; absent for an empty leaf or a split.
    std::optional<uint32_t> shownWindowID() const;

    /// The first leaf with that identifier, depth first, first child before second.
    const PaneNode* findLeaf(std::string_view id) const;
    /// The first leaf whose tabs include the window, in the same order.
    const PaneNode* findLeafContaining(uint32_t windowID) const;

    bool operator==(const PaneNode& other) const;

  private:
    std::variant<PaneLeaf, PaneSplit> node_;
};

/// {"leaf": {...}} or {"split": {...}}; anything but exactly one of the two fails.
template <>
struct JSONCodec<PaneNode> {
    static void write(JSONWriter& writer, const PaneNode& node);
    static PaneNode read(const JSONReader& reader);
};

}  // namespace orvane
