#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Overview/OverviewStage.h"
#include "Overview/OverviewThumbnailer.h"

namespace orvane {

/// One slide of the Overview from the workspace it shows to a neighbour: followed by the
/// fingers, or played at once for a switch made elsewhere (`alreadySwitched`). The
/// controller holds the one in progress; the finishing animation's completion holds it too
/// and settles it only while it is still the controller's. Main thread only.
class OverviewPaging {
  public:
    OverviewPaging(bool towardsLeft, std::optional<std::string> targetID, bool alreadySwitched)
        : towardsLeft(towardsLeft),
          targetID(std::move(targetID)),
          alreadySwitched(alreadySwitched) {}

    /// The pages move to the left: the target comes after the shown workspace.
    const bool towardsLeft;
    /// None: no workspace on that side; nothing moves and nothing commits.
    const std::optional<std::string> targetID;
    const bool alreadySwitched;
    /// The target's pages sliding in, by display UUID.
    std::map<std::string, OverviewStage> incoming;
    /// Each paging display's page distance: its content width and the 48-pt gap.
    std::map<std::string, double> widths;
    /// 0 at the shown workspace, 1 at the target.
    double progress = 0;
    bool finishing = false;
    bool committed = false;
    /// The finishing animation's length, once finishing.
    double finishDuration = 0;
    /// The windows of the state the paging began in.
    std::set<uint32_t> existing;
    /// The incoming tiles' picture sizes.
    OverviewThumbnailer::TileSizes tileSizes;

    static constexpr double gap = 48;

    /// The windows of every incoming card, stage after stage.
    std::vector<uint32_t> windowIDs() const {
        std::vector<uint32_t> ids;
        for (const auto& [uuid, stage] : incoming)
            for (const auto& card : stage.cards)
                ids.insert(ids.end(), card->card.windowIDs.begin(), card->card.windowIDs.end());
        return ids;
    }
};

}  // namespace orvane
