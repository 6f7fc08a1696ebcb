#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Geometry.h"

namespace orvane::platform {

class X11Connection;

/// One RandR monitor (a screen area the server presents as one display; `xrandr
/// --setmonitor` splits a screen into several). Its display identifier is the monitor's name
/// atom, which stays the same for the server's life.
struct X11Monitor {
    DisplayID id = 0;
    std::string name;
    bool primary = false;
    /// Root coordinates.
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    /// The first output's name and EDID block, when the monitor has an output.
    std::string outputName;
    std::vector<std::uint8_t> edid;
    /// `uuid()` as `read` worked it out from the facts above; empty on a monitor made
    /// elsewhere.
    std::string knownUUID;

    bool operator==(const X11Monitor&) const = default;

    /// A stable UUID text: a hash of the EDID when there is one, else of the name and the
    /// geometry, so the same monitor reads the same across server restarts. Hashed once per
    /// `read`, not per call.
    std::string uuid() const;
    /// From the EDID's manufacturer and product code; 0 without an EDID.
    std::uint32_t vendorNumber() const;
    std::uint32_t modelNumber() const;
    /// A laptop panel, by the output's connector name.
    bool isBuiltin() const;

    /// The monitors now, primary flags as the server keeps them. Without RandR 1.5, or with
    /// no monitor, the whole screen as one monitor; none once the connection is broken.
    static std::vector<X11Monitor> read(X11Connection& x);
};

/// The main monitor's top-left corner in root coordinates, asked in two halves so that the
/// question travels with others and costs no round trip of its own.
struct X11MainOrigin {
    static unsigned int request(X11Connection& x);
    static std::pair<std::int32_t, std::int32_t> take(X11Connection& x, unsigned int request);
};

/// An uppercase name-based UUID text (SHA-1, version 5 layout) of `bytes`.
std::string hashedUUID(const std::vector<std::uint8_t>& bytes);

}  // namespace orvane::platform
