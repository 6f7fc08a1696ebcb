#pragma once

#include <vector>

namespace orvane {

/// The settings window's size from the visible frames of the screens connected when it is
/// first needed: 48 points short of the smallest visible width and height, the width held
/// to 760...960 and the height to 540...720, whole points. Pure.
struct SettingsPanelSize {
    double width = 960;
    double height = 720;

    struct Screen {
        double width = 0, height = 0;
    };
    /// No screen: 960 × 720.
    static SettingsPanelSize fitting(const std::vector<Screen>& visibleFrames);
    bool operator==(const SettingsPanelSize&) const = default;
};

}  // namespace orvane
