#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Model/DisplayInfo.h"
#include "Model/DisplayLayout.h"
#include "Model/OrvaneState.h"
#include "Model/PaneNode.h"
#include "Model/Rect.h"
#include "Model/WindowRecord.h"
#include "Model/WindowTable.h"
#include "Overview/OverviewCard.h"
#include "Overview/OverviewDisplay.h"
#include "Overview/OverviewSection.h"
#include "Overview/OverviewTile.h"

namespace orvane {

/// The Overview's picture of the desktop, computed afresh from a state on every call: per
/// display, a card for every pane of the shown tiled tree (arranged like the panes, scaled
/// into the canvas) and, in a band below or over the whole canvas, the loose windows: free
/// documents, the floating container and pop-ups. Pure; keeps nothing between calls.
struct OverviewLayout {
    static constexpr double stripHeight = 92;  ///< kept free above the canvas for the pills
    static constexpr double margin = 56;       ///< canvas margin left, right and below
    /// Between loose cards and loose columns; tiled cards are inset by half of it.
    static constexpr double cardSpacing = 22;
    static constexpr double groupHeaderHeight = 34;  ///< above the tiles inside a card
    static constexpr double groupPadding = 14;       ///< left, right and below the tiles
    static constexpr double tileSpacing = 14;
    static constexpr double sectionHeaderHeight = 26;
    static constexpr std::string_view floatingSectionTitle = "Floating Apps";
    static constexpr std::string_view popupSectionTitle = "Pop-ups & dialogs";

    static constexpr double looseBandShare = 0.22;      ///< of the canvas height
    static constexpr double minimumColumnShare = 0.25;  ///< of a loose column among several
    static constexpr double minimumGridAspect = 0.1;  ///< an item is at most cell width / 0.1 tall
    static constexpr double tabBarHeight = 30;
    static constexpr double containerInset = 4;
    static constexpr double gap = 10;
    static constexpr int64_t tabBarFromTabs = 2;
    /// The sides of a capture in pixels: large enough for a picture, small enough for any
    /// surface the capture may allocate.
    static constexpr int minimumCapturePixels = 2;
    static constexpr int maximumCapturePixels = 16384;

    /// One entry per display of the state, in the state's order; empty without displays.
    static std::vector<OverviewDisplay> layout(const OrvaneState& state);

    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };
    struct PixelSize {
        int width = 0;
        int height = 0;
        bool operator==(const PixelSize&) const = default;
    };
    /// The pixel size in which to capture a window (its size in points) so that the picture
    /// covers a tile of `tile` pixels in both directions at the window's proportions; the
    /// tile size itself for a window without a usable size. Each side lies in 2...16,384,
    /// whatever the sizes handed in (2 x 2 for a tile size that is not finite).
    static PixelSize captureSize(Size window, Size tile);

    // The steps of `layout`, open for their own tests.

    /// The floating container of one display.
    struct FloatingGroup {
        std::string paneID;
        std::vector<uint32_t> windowIDs;
        int64_t activeIndex = 0;
        double containerAspect = 1;
        double windowAspect = 1;
        bool operator==(const FloatingGroup&) const = default;
    };
    /// The windows of one display that no tiled tree holds; the records are those of the
    /// state being laid out and live as long as it does.
    struct LooseWindows {
        std::vector<const WindowRecord*> floating;
        std::optional<FloatingGroup> floatingGroup;
        std::vector<const WindowRecord*> popups;
        bool empty() const { return floating.empty() && !floatingGroup && popups.empty(); }
    };

    /// None unless the layout's floating pane is a leaf with at least one window.
    static std::optional<FloatingGroup> floatingGroup(const DisplayLayout& layout,
                                                      const DisplayInfo& display,
                                                      const WindowTable& windows);
    /// A card per leaf with windows, depth first, the whole display scaled into `canvas`;
    /// none for a display whose visible frame has no area.
    static std::vector<OverviewCard> tiledCards(const PaneNode& root, const DisplayInfo& display,
                                                const Rect& canvas);
    /// The loose columns side by side in `rect`; appends their sections to `sections`.
    static std::vector<OverviewCard> looseCards(const LooseWindows& loose, const Rect& rect,
                                                std::vector<OverviewSection>& sections);
    /// Cards built by `cards` below a header in `rect`; appends the section they make.
    static std::vector<OverviewCard> section(
        std::string_view title, const Rect& rect, std::vector<OverviewSection>& sections,
        const std::function<std::vector<OverviewCard>(const Rect&)>& cards);
    static OverviewCard groupCard(const FloatingGroup& group, const Rect& rect);
    /// One card of a single window per record, on a grid.
    static std::vector<OverviewCard> gridCards(const std::vector<const WindowRecord*>& windows,
                                               const Rect& canvas);
    /// One tile per window inside a card, all of the one aspect.
    static std::vector<OverviewTile> explodedTiles(const std::vector<uint32_t>& ids, double aspect,
                                                   const Rect& card);
    /// Rectangles of the given width-to-height aspects in equal cells, row by row, the cell
    /// count chosen for the largest item area and a short last row centred.
    static std::vector<Rect> grid(const std::vector<double>& aspects, const Rect& rect,
                                  double spacing);
};

}  // namespace orvane
