#pragma once

#include <map>
#include <string>
#include <tuple>

#include "Codec/JSONField.h"
#include "Model/DisplayLayout.h"

namespace orvane {

/// Display UUID to the layout of that display.
using DisplayLayouts = std::map<std::string, DisplayLayout>;

/// One workspace. Its identity is `id`.
struct Workspace {
    std::string id;
    std::string name;
    /// Topology key (raw text) to the layouts of that set of displays.
    std::map<std::string, DisplayLayouts> layoutsByTopology;

    bool operator==(const Workspace&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("id", &Workspace::id), jsonField("name", &Workspace::name),
                          jsonField("layoutsByTopology", &Workspace::layoutsByTopology)};
    }
};

}  // namespace orvane
