#pragma once

#include <string>

#include "Declarative/DeclarativeHost.h"
#include "Declarative/Node.h"

namespace orvane {

class SettingsModel;

/// The Centre Stage page: the centring showcase at the model's size, the slider that sets the
/// size every centring starts at (stored at once, at most two decimals), and the two rows
/// that name the gesture which centres a container and puts it back. Keeps no state; the
/// model must outlive the body. Main thread only.
struct CenterStageSettingsView {
    SettingsModel& model;

    static constexpr double lowest = 0.5;
    static constexpr double highest = 0.95;
    static constexpr const char* sliderIdentifier = "settings.centerStage.size";
    static constexpr const char* percentageIdentifier = "settings.centerStage.percentage";

    /// A slider's value as the size stored: to two decimals, halves away from zero.
    static double storedSize(double value);
    /// "75%": the size in whole percent, halves away from zero.
    static std::string percentage(double size);

    ui::Node body(ui::BuildContext& context) const;
};

}  // namespace orvane
