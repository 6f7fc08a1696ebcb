#pragma once

#include <string>

#include "Declarative/Node.h"
#include "Overlays/CenteredSymbol.h"

namespace orvane {

/// A symbol drawn optically centred in a `canvas` × `canvas` square, in the foreground colour
/// its parents set. The image comes from the process's centred-symbol cache (one entry per
/// name, point size, weight and canvas), so rebuilding a row makes no new image. A name the
/// symbol set does not know still takes its square, draws nothing and caches nothing (there
/// is no system artwork to fall back to).
struct SymbolImage {
    std::string name;
    double pointSize = 13;
    /// 100...900.
    int weight = 400;
    double canvas = 16;
    /// The process's cache; must outlive the node.
    CenteredSymbol& symbols;

    ui::Node node() const;
    operator ui::Node() const { return node(); }
};

}  // namespace orvane
