#pragma once

#include <string>
#include <tuple>

#include "Codec/JSONField.h"
#include "Model/Rect.h"

namespace orvane {

/// One connected display. Its identity is `uuid`.
struct DisplayInfo {
    std::string uuid;
    std::string name;
    Rect frame;
    Rect visibleFrame;  ///< the bounds less the menu bar and the Dock
    bool isMain = false;

    bool operator==(const DisplayInfo&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("uuid", &DisplayInfo::uuid),
                          jsonField("name", &DisplayInfo::name),
                          jsonField("frame", &DisplayInfo::frame),
                          jsonField("visibleFrame", &DisplayInfo::visibleFrame),
                          jsonField("isMain", &DisplayInfo::isMain)};
    }
};

}  // namespace orvane
