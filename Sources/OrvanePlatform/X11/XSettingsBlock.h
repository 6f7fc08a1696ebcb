#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orvane::platform {

/// The settings an XSETTINGS manager publishes in its `_XSETTINGS_SETTINGS` property, read
/// from the property's bytes (either byte order). Pure.
struct XSettingsBlock {
    struct Color {
        std::uint16_t red, green, blue, alpha;
        bool operator==(const Color&) const = default;
    };
    using Value = std::variant<std::int32_t, std::string, Color>;

    std::uint32_t serial = 0;
    std::map<std::string, Value, std::less<>> values;

    /// None for bytes that are not a whole block (cut short, an unknown type, a name or text
    /// running past the end).
    static std::optional<XSettingsBlock> parse(std::string_view bytes);
    /// The integer setting of that name; none when absent or of another type.
    std::optional<std::int32_t> integer(std::string_view name) const;
};

}  // namespace orvane::platform
