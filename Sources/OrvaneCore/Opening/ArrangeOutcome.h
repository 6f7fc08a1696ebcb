#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Codec/JSONField.h"

namespace orvane {

/// The report of one arrange request: which items got which window and how, and which could
/// not be opened and why. Clients read it from the response's message.
struct ArrangeOutcome {
    struct Placed {
        std::string item;  ///< the item's label
        uint32_t windowID = 0;
        std::string how;
        std::optional<std::string> note;

        static constexpr auto jsonFields() {
            return std::tuple{jsonField("item", &Placed::item),
                              jsonField("windowID", &Placed::windowID),
                              jsonField("how", &Placed::how), jsonField("note", &Placed::note)};
        }
        bool operator==(const Placed&) const = default;
    };
    struct Failed {
        std::string item;
        std::string reason;

        static constexpr auto jsonFields() {
            return std::tuple{jsonField("item", &Failed::item),
                              jsonField("reason", &Failed::reason)};
        }
        bool operator==(const Failed&) const = default;
    };

    std::optional<std::string> workspace;
    std::vector<Placed> placed;
    std::vector<Failed> failed;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("workspace", &ArrangeOutcome::workspace),
                          jsonField("placed", &ArrangeOutcome::placed),
                          jsonField("failed", &ArrangeOutcome::failed)};
    }
    bool operator==(const ArrangeOutcome&) const = default;

    /// One line, keys sorted at every level, slashes as they are; "{}" when the text cannot
    /// be encoded.
    std::string json() const;
    static std::string json(const Placed& placed);

    /// "Nothing could be opened: " and each failure as "label: reason", joined by "; ".
    static std::string nothingOpenedMessage(const std::vector<Failed>& failed);
};

}  // namespace orvane
