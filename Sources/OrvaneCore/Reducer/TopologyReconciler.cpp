#include "Reducer/TopologyReconciler.h"

namespace orvane {

namespace {

void collectLeaves(const PaneNode& node, std::vector<TopologyReconciler::Leaf>& into) {
    if (const PaneLeaf* leaf = node.leafIfAny()) {
        into.push_back({leaf->id, leaf->windowIDs, leaf->activeIndex});
        return;
    }
    const PaneSplit& split = node.asSplit();
    collectLeaves(split.firstNode(), into);
    collectLeaves(split.secondNode(), into);
}

}  // namespace

std::vector<TopologyReconciler::Leaf> TopologyReconciler::leaves(const PaneNode& of) {
    std::vector<Leaf> result;
    collectLeaves(of, result);
    return result;
}

}  // namespace orvane
