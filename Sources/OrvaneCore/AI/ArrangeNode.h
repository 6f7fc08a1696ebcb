#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "AI/AIToolError.h"
#include "AI/ArrangeItem.h"
#include "AI/ArrangedNode.h"
#include "Codec/JSONField.h"
#include "Model/SplitAxis.h"
#include "Support/Result.h"

namespace orvane {

/// A node of an arrange request: one container of items (its tabs), or a two-way split of
/// the space. A division into more parts exists only in the JSON input; in memory it is a
/// chain of two-way splits.
class ArrangeNode {
  public:
    struct Tabs {
        std::vector<ArrangeItem> items;
        bool operator==(const Tabs&) const = default;
    };
    struct Split {
        SplitAxis axis = SplitAxis::horizontal;
        double ratio = 0.5;  ///< the share of the divided length given to `first`
        std::shared_ptr<const ArrangeNode> first;   ///< never null
        std::shared_ptr<const ArrangeNode> second;  ///< never null
        bool operator==(const Split& other) const;
    };

    ArrangeNode() : node_(Tabs{}) {}
    ArrangeNode(Tabs tabs) : node_(std::move(tabs)) {}
    ArrangeNode(Split split) : node_(std::move(split)) {}

    static ArrangeNode tabs(std::vector<ArrangeItem> items) {
        return ArrangeNode(Tabs{std::move(items)});
    }
    static ArrangeNode split(SplitAxis axis, double ratio, ArrangeNode first, ArrangeNode second);

    const std::variant<Tabs, Split>& variant() const { return node_; }
    const Tabs* tabsIfAny() const { return std::get_if<Tabs>(&node_); }
    const Split* splitIfAny() const { return std::get_if<Split>(&node_); }

    static constexpr std::string_view noRoomForUnsizedPanes =
        "pane sizes leave no room for the panes without a size";

    /// The shares of an n-way division: present sizes keep their value and the absent ones
    /// share the rest equally; with every size present they are scaled to sum to 1. Fails
    /// when sizes leave no room for a part without one.
    static Result<std::vector<double>, AIToolError> shares(
        const std::vector<std::optional<double>>& sizes);

    /// An n-way division as two-way splits, each nested in the second side of the one
    /// before; each ratio is its part's share of the rest, confined to 0.1...0.9. Takes at
    /// least one node and one share per node.
    static ArrangeNode nest(std::vector<ArrangeNode> nodes, std::vector<double> shares,
                            SplitAxis axis);

    /// Every item of the tree in item order: depth first, `first` before `second`, tabs in
    /// order. Opening, reports and resolution all follow this one order.
    std::vector<ArrangeItem> items() const;

    /// The tree in window numbers, given one optional number per item in item order (missing
    /// entries count as absent). A container keeps the numbers it got; one with none, and a
    /// split side that resolved to nothing, drop out and the other side takes the split's
    /// place. A number already placed earlier in the walk is dropped too, so no window ends
    /// up in two tab groups. Absent when no item has a number.
    std::optional<ArrangedNode> resolved(
        const std::vector<std::optional<uint32_t>>& windowIDs) const;

    bool operator==(const ArrangeNode& other) const { return node_ == other.node_; }

  private:
    std::variant<Tabs, Split> node_;
};

/// Written canonically: {"tabs": [...]} or {"split": axis, "ratio", "first", "second"}. Read
/// also as an n-way split ({"split", "panes": [...]} with optional "size" per pane), and as a
/// single item standing for a container of it.
template <>
struct JSONCodec<ArrangeNode> {
    static void write(JSONWriter& writer, const ArrangeNode& node);
    static ArrangeNode read(const JSONReader& reader);
};

}  // namespace orvane
