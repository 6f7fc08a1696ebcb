/*
 * Holds the finished arrangement as a tree whose leaves are lists of window numbers and whose
 * inner nodes divide the space in two. Nodes have value semantics: they compare by content, while
 * copies share their subtrees, which is harmless because children are const. Readers ask for one
 * case by pointer or take the whole variant, and the field lists in both cases describe their JSON
 * members.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "Codec/JSONField.h"
#include "Model/SplitAxis.h"

namespace orvane {

/// A node of an arrangement resolved to window numbers: one tab group, or a two-way split.
class ArrangedNode {
  public:
    struct Tabs {
        std::vector<uint32_t> windowIDs;
        static constexpr std::string_view caseName = "tabs";
        static constexpr auto jsonFields() { return std::tuple{jsonField("_0", &Tabs::windowIDs)}; }
        bool operator==(const Tabs&) const = default;
    };
    struct Split {
        SplitAxis axis = SplitAxis::horizontal;
        double ratio = 0.5;
        // Held by pointer because the enclosing class is still incomplete here and a node cannot
        // contain itself by value.
        std::shared_ptr<const ArrangedNode> first;   ///< never null
        std::shared_ptr<const ArrangedNode> second;  ///< never null
        static constexpr std::string_view caseName = "split";
        static constexpr auto jsonFields() {
            return std::tuple{jsonField("axis", &Split::axis), jsonField("ratio", &Split::ratio),
                              jsonField("first", &Split::first),
                              jsonField("second", &Split::second)};
        }
        // Compares the children themselves; a defaulted comparison would compare pointer
        // addresses, so equal trees built separately would differ. Ratios must match exactly. All
        // four children must be non-null.
        bool operator==(const Split& other) const {
            return axis == other.axis && ratio == other.ratio && *first == *other.first &&
                   *second == *other.second;
        }
    };
    using Variant = std::variant<Tabs, Split>;

    ArrangedNode() : node_(Tabs{}) {}
    ArrangedNode(Tabs tabs) : node_(std::move(tabs)) {}
    // Takes the child pointers as they are, so both must be set: a default Split has null
    // children, which comparison and windowIDs() would dereference.
    ArrangedNode(Split split) : node_(std::move(split)) {}
    ArrangedNode(Variant node) : node_(std::move(node)) {}

    static ArrangedNode tabs(std::vector<uint32_t> windowIDs) {
        return ArrangedNode(Tabs{std::move(windowIDs)});
    }
    // Allocates both children itself, which keeps them non-null by construction.
    static ArrangedNode split(SplitAxis axis, double ratio, ArrangedNode first,
                              ArrangedNode second) {
        return ArrangedNode(Split{axis, ratio,
                                  std::make_shared<const ArrangedNode>(std::move(first)),
                                  std::make_shared<const ArrangedNode>(std::move(second))});
    }

    const Variant& variant() const { return node_; }
    // Null when the node is a split; otherwise the pointer leads into this node and lasts no
    // longer than it.
    const Tabs* tabsIfAny() const { return std::get_if<Tabs>(&node_); }
    const Split* splitIfAny() const { return std::get_if<Split>(&node_); }
    /// Every window number of the tree: `first` before `second`, tabs in order.
    std::vector<uint32_t> windowIDs() const;
    bool operator==(const ArrangedNode& other) const { return node_ == other.node_; }

  private:
    Variant node_;
};

/// {"tabs": {"_0": [...]}} or {"split": {"axis", "ratio", "first", "second"}}.
template <>
struct JSONCodec<ArrangedNode> {
    static void write(JSONWriter& writer, const ArrangedNode& node);
    static ArrangedNode read(const JSONReader& reader);
};

}  // namespace orvane
