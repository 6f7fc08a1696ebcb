#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Declarative/DeclarativeHost.h"
#include "Declarative/Node.h"
#include "Diagnostics/SupportReport.h"

namespace orvane {

class SettingsModel;

/// The "Support diagnostics" card that ends the General page. "Preview Report…" gathers the
/// facts at that moment into a `SupportReport` and shows it in a popover, where the text can
/// be selected and "Copy Report" puts exactly the shown text on the clipboard; nothing is
/// sent anywhere. The popover closes with "Done", a click outside it, or the settings
/// window going off screen. The model must outlive the body. Main thread only.
struct SupportReportCard {
    /// The report on show: a fresh identity for each press, so each is a new popover.
    struct Preview {
        std::string id;
        std::string text;
        bool operator==(const Preview&) const = default;
    };
    static constexpr const char* copied = "Copied";
    static constexpr const char* copyFailed = "Copy failed";

    SettingsModel& model;

    /// The facts as they are now: the model's snapshot, the build's version, this system
    /// and the resident memory.
    SupportReport makeReport() const;
    /// This process's resident memory in whole mebibytes; none when it cannot be read.
    static std::optional<std::uint64_t> residentMiB();
    /// "Linux" and the first three numbers of the kernel's release.
    static SupportReport::System runningSystem();

    ui::Node node(ui::BuildContext& context) const;
};

}  // namespace orvane
