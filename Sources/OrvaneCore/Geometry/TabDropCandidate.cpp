/*
 * Derives the drops a pane accepts from its source flag and window count; TabDropGeometry builds
 * tiles and filters edge bands from this list.
 */
#include "Geometry/TabDropCandidate.h"

namespace orvane {

std::vector<TabDropZone> TabDropCandidate::availableZones() const {
    if (isSource && windowCount < 2) return {};
    std::vector<TabDropZone> zones{
        TabDropZone::split(SplitEdge::left), TabDropZone::split(SplitEdge::right),
        TabDropZone::split(SplitEdge::top), TabDropZone::split(SplitEdge::bottom)};
    if (!isSource) zones.push_back(TabDropZone::join());
    return zones;
}

}  // namespace orvane
