#pragma once

namespace orvane {

/// The operating-system release the program behaves as, for the features that are tied to
/// one. The program entry supplies it; this port always runs as 26.0, so nothing gated on 26
/// is hidden, and tests set other releases to reach the older and newer branches.
struct SystemVersion {
    int major = 26;
    int minor = 0;

    bool atLeast(int wantedMajor, int wantedMinor = 0) const {
        return major > wantedMajor || (major == wantedMajor && minor >= wantedMinor);
    }
    bool operator==(const SystemVersion&) const = default;
};

}  // namespace orvane
