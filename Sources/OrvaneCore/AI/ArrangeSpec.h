#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "AI/AIToolError.h"
#include "AI/ArrangeNode.h"
#include "Codec/JSONField.h"
#include "Support/Result.h"

namespace orvane {

/// A whole layout to build in one step: where it goes and the tree of things to open.
struct ArrangeSpec {
    /// The most items one request may hold.
    static constexpr std::size_t maxItems = 12;

    std::optional<std::string> workspace;    ///< identifier or name; absent: the active one
    std::optional<std::string> displayUUID;  ///< absent: the daemon chooses
    ArrangeNode layout;

    /// Refuses a request before anything is opened: no items, more than `maxItems`, an app
    /// without a name, a url that is not an http(s) address with a host, an empty container.
    /// Checks in that order and changes nothing.
    Result<void, AIToolError> validate() const;
    /// An http or https address (scheme in any case) with a host, of URL characters only.
    static bool isWebAddress(std::string_view text);

    bool operator==(const ArrangeSpec&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("workspace", &ArrangeSpec::workspace),
                          jsonField("display_uuid", &ArrangeSpec::displayUUID),
                          jsonField("layout", &ArrangeSpec::layout)};
    }
};

}  // namespace orvane
