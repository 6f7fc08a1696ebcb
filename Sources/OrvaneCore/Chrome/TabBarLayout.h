#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Geometry/TabBarSpec.h"
#include "Model/Rect.h"
#include "Model/WindowTable.h"

namespace orvane {

/// Where everything of one tab bar goes, worked out before any view exists: the views are
/// then built from it, and the drag code and later renders read its tab edges. Frames are
/// in their parent's space with the origin at the bottom-left and y up (the views' space),
/// except the panel frames, which are in the screens' space (also y up).
struct TabBarLayout {
    static constexpr double buttonAreaWidth = 44;
    static constexpr double minimizedTabWidth = 36;
    static constexpr double minTabWidth = 112;
    static constexpr double maxTabWidth = 220;
    static constexpr double extensionWidth = 320;

    struct Tab {
        uint32_t windowID = 0;
        int64_t index = 0;
        std::string label;
        bool isActive = false;
        bool isMinimized = false;
        /// In the document view.
        Rect frame;
        /// The rest in the tab's own space.
        Rect closeButton;
        std::optional<Rect> separator;
        /// Minimised tabs: the centred icon and the dot below it; the others: the small
        /// icon left of the title, when the window has a record.
        std::optional<Rect> icon;
        std::optional<Rect> dot;
        std::optional<Rect> title;
        std::optional<std::string> toolTip;
        bool operator==(const Tab&) const = default;
    };

    double width = 0, height = 0;
    double cornerRadius = 17;
    Rect strip;
    double documentWidth = 0;
    Rect leftExtension, rightExtension;
    double regularTabWidth = 0;
    /// 0, then the running sums of the tab widths: one more entry than there are tabs.
    std::vector<double> edges;
    std::vector<Tab> tabs;
    /// The saved offset clamped to what the strip can scroll.
    double scrollOffset = 0;
    std::optional<Rect> newTabButton, newTabPlate;
    Rect closeGroupButton, closeGroupPlate;
    std::string closeGroupTitle;
    std::optional<Rect> hairline;

    bool operator==(const TabBarLayout&) const = default;

    /// The layout of `bar` in a panel of `width` × `height` points.
    static TabBarLayout compute(const TabBarSpec& bar, const WindowTable& windows, double width,
                                double height, double savedScrollOffset = 0);

    /// floor((strip − 36 × minimised) / max(tabs − minimised, 1)), clamped to 112...220.
    static double regularWidth(double stripWidth, std::size_t tabs, std::size_t minimized);

    /// The tab's text: the application name, with " — " and the trimmed window title when
    /// that says something more; "Window <number>" without a record.
    static std::string label(const WindowRecord* record, uint32_t windowID);
    /// The label with " (minimized)" for a minimised window: what a render compares to
    /// decide whether a bar's tabs need new titles.
    static std::string changeTitle(const WindowRecord* record, uint32_t windowID);
    static std::vector<std::string> changeTitles(const TabBarSpec& bar, const WindowTable& windows);

    /// The bar's panel, inset 1 pt left, right and top, at least 158 × 26; screen space
    /// with `mainHeight` the main display's height.
    static Rect barPanelFrame(const TabBarSpec& bar, double mainHeight);
    /// The tray over the whole container, at least 160 × 60; screen space.
    static Rect trayFrame(const TabBarSpec& bar, double mainHeight);
    /// Each of origin and size within 0.5 pt.
    static bool same(const Rect& a, const Rect& b);

    /// Where a tab dropped at `relX` of the strip would go: before the first tab whose
    /// centre lies right of it, else at the end (at most `count`).
    static int64_t insertIndex(const std::vector<double>& edges, double relX, int64_t count);
    /// The edge at `index` clamped into the edges; 0 without edges.
    static double slotX(const std::vector<double>& edges, int64_t index);
};

}  // namespace orvane
