#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Model/DisplayInfo.h"
#include "Model/DisplayLayout.h"
#include "Model/PaneNode.h"
#include "Model/WindowRecord.h"
#include "Model/Workspace.h"

namespace orvane {

/// Carries the layouts of a workspace from one set of displays to another.
struct TopologyReconciler {
    /// One leaf of a pane tree, flattened.
    struct Leaf {
        std::string id;
        std::vector<uint32_t> windowIDs;
        int64_t activeIndex = 0;

        bool operator==(const Leaf&) const = default;
    };

    /// One workspace's window records by number.
    using Windows = std::map<uint32_t, WindowRecord>;

    /// The leaves of a tree in tree order, the first child's before the second's.
    static std::vector<Leaf> leaves(const PaneNode& of);

    /// The stored layouts of the new display set still fit: the previous main trees held no
    /// tileable window, or at least half of them are in the stored main trees.
    static bool stillDescribes(const DisplayLayouts& stored, const DisplayLayouts& comingFrom,
                               const Windows& windows);
    /// The stored layouts without windows that may no longer tile, with the tileable
    /// windows of the previous layouts that they lack put next to their former tab mates.
    static DisplayLayouts reconcile(const DisplayLayouts& stored, const DisplayLayouts& previous,
                                    const Windows& windows,
                                    const std::vector<DisplayInfo>& displays);
    /// Maps the previous display set's layouts onto the new displays: staying displays keep
    /// theirs, vanished ones hand theirs to new ones of the same size rank, the rest merge
    /// into the largest new display as columns.
    static DisplayLayouts fold(const DisplayLayouts& previous, const std::vector<DisplayInfo>& from,
                               const std::vector<DisplayInfo>& onto, const Windows& windows);

    /// Has a record, is not floating and is not transient.
    static bool isTileable(uint32_t windowID, const Windows& windows);
    /// The layout with the windows failing the test taken out of its main tree, and its
    /// zoomed, centred and active panes repaired.
    static DisplayLayout pruned(const DisplayLayout& layout,
                                const std::function<bool(uint32_t)>& keeps);
    /// Every display of the list without a layout gets an empty one: tiled when any
    /// previous layout was tiled, else floating.
    static DisplayLayouts fillMissing(DisplayLayouts layouts,
                                      const std::vector<DisplayInfo>& displays,
                                      const DisplayLayouts& previous);
    /// The first main display of the list, else its first display.
    static std::optional<DisplayInfo> mainDisplay(const std::vector<DisplayInfo>& of);
    /// An empty layout of the mode.
    static DisplayLayout emptyLayout(DisplayMode mode);

  private:
    static void insert(uint32_t windowID, const std::vector<uint32_t>& joining,
                       const std::optional<std::string>& homeDisplay, DisplayLayouts& into);
    static PaneNode keepingActive(const Leaf& leaf, const PaneNode& in);
};

}  // namespace orvane
