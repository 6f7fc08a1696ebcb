#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Overview/OverviewCardView.h"
#include "Palette/EmbeddedPalette.h"
#include "View.h"

namespace orvane {

/// One page of the Overview on one display: the page view with the card views of the
/// workspace it shows, or, for an empty workspace, its two labels and the embedded palette
/// that opens an app there. The controller makes it (`OverviewController::makeStage`);
/// the card views and the palette live and die with the page view. Main thread only.
struct OverviewStage {
    std::string workspaceID;
    std::shared_ptr<ui::View> view;
    std::vector<std::shared_ptr<OverviewCardView>> cards;
    std::shared_ptr<EmbeddedPalette> palette;

    /// The page's x-shift on screen now (the layer holds what is shown, mid-animation too).
    double offset() const { return view ? view->layer().transform.translateX : 0; }
};

}  // namespace orvane
