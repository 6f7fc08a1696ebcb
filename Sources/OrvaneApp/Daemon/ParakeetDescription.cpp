/*
 * Turns an engine status into one sentence for the settings, and consults the disk callback only
 * when no model is reported installed.
 */
#include "Daemon/ParakeetDescription.h"

#include <algorithm>
#include <cmath>

namespace orvane {

std::string parakeetDescription(const ParakeetEngine::Status& status,
                                const std::function<bool()>& bothModelSetsOnDisk) {
    using Kind = ParakeetEngine::Status::Kind;
    switch (status.kind) {
        case Kind::downloading: {
            // NaN is caught before the clamp, which would pass it through; converting it to int
            // would be undefined.
            const double fraction =
                std::isnan(status.fraction) ? 0.0 : std::clamp(status.fraction, 0.0, 1.0);
            // The cast drops decimals: 0.999 reads "99 %", and 100 appears only at a full 1.0.
            return "Downloading, " + std::to_string(static_cast<int>(fraction * 100)) + " %.";
        }
        case Kind::failed:
            return "Failed to load; choose it again to retry.";
        case Kind::notInstalled:
            // An empty callback counts as not on disk; calling it would throw.
            return bothModelSetsOnDisk && bothModelSetsOnDisk()
                       ? "On this computer, loads when first used."
                       : "Not on this computer: no Parakeet model is installed.";
        case Kind::loading:
            return "Loading.";
        case Kind::ready:
            break;
    }
    return "Ready, on this computer.";
}

}  // namespace orvane
