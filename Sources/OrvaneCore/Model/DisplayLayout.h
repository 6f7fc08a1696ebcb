#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Codec/JSONField.h"
#include "Model/DisplayMode.h"
#include "Model/FloatingFit.h"
#include "Model/PaneNode.h"
#include "Model/Rect.h"
#include "Model/SideTable.h"

namespace orvane {

/// How one workspace uses one display under one set of connected displays.
struct DisplayLayout {
    DisplayMode mode = DisplayMode::tiled;
    std::optional<PaneNode> rootPane;
    std::map<uint32_t, Rect> floatingFrames;
    std::optional<std::string> zoomedPaneID;
    std::optional<std::string> activePaneID;
    std::optional<std::string> centeredPaneID;
    std::optional<Rect> centeredFrame;
    std::optional<PaneNode> floatingPane;  ///< the floating container's pane
    std::optional<std::map<uint32_t, FloatingFit>> floatingFits;
    std::optional<bool> floatingAway;

    bool isFloatingPutAway() const { return flagView(floatingAway); }
    void setFloatingPutAway(bool value) { storeFlag(floatingAway, value); }

    /// The trees present: the tiled tree first, then the floating pane.
    std::vector<const PaneNode*> panes() const;
    /// The first leaf with that identifier in `panes()`, searched in order.
    const PaneNode* leaf(std::string_view id) const;
    /// The identifier of the first leaf in `panes()` whose tabs include the window.
    std::optional<std::string> paneID(uint32_t containingWindowID) const;
    /// The centred pane; else the floating container's leaf while it is not put away.
    std::optional<std::string> stagedPaneID() const;
    /// The floating pane is present, not put away, and no pane is centred.
    bool showsFloatingPane() const;

    bool operator==(const DisplayLayout&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("mode", &DisplayLayout::mode),
                          jsonField("rootPane", &DisplayLayout::rootPane),
                          jsonField("floatingFrames", &DisplayLayout::floatingFrames),
                          jsonField("zoomedPaneID", &DisplayLayout::zoomedPaneID),
                          jsonField("activePaneID", &DisplayLayout::activePaneID),
                          jsonField("centeredPaneID", &DisplayLayout::centeredPaneID),
                          jsonField("centeredFrame", &DisplayLayout::centeredFrame),
                          jsonField("floatingPane", &DisplayLayout::floatingPane),
                          jsonField("floatingFits", &DisplayLayout::floatingFits),
                          jsonField("floatingAway", &DisplayLayout::floatingAway)};
    }
};

}  // namespace orvane
