#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Codec/JSONField.h"

namespace orvane {

/// One named argument of an AI tool, as the client sees it in the tool's JSON Schema.
struct AIToolParameter {
    /// The JSON Schema type names, in this order.
    enum class Kind { string, integer, number, boolean, object };

    std::string name;  ///< snake case; the argument's key
    Kind kind = Kind::string;
    std::string description;
    bool required = false;
    /// Published as the schema's "enum"; not enforced here (each tool decides what it takes).
    std::optional<std::vector<std::string>> choices;
    /// A complete JSON Schema object as text that replaces the generated one.
    std::optional<std::string> schemaJSON;

    AIToolParameter() = default;
    AIToolParameter(std::string name, Kind kind, std::string description, bool required = false,
                    std::optional<std::vector<std::string>> choices = std::nullopt,
                    std::optional<std::string> schemaJSON = std::nullopt)
        : name(std::move(name)),
          kind(kind),
          description(std::move(description)),
          required(required),
          choices(std::move(choices)),
          schemaJSON(std::move(schemaJSON)) {}

    bool operator==(const AIToolParameter&) const = default;

    static constexpr auto jsonFields() {
        using P = AIToolParameter;
        return std::tuple{jsonField("name", &P::name),
                          jsonField("kind", &P::kind),
                          jsonField("description", &P::description),
                          jsonField("required", &P::required),
                          jsonField("choices", &P::choices),
                          jsonField("schemaJSON", &P::schemaJSON)};
    }
};

inline constexpr std::array<std::string_view, 5> aiToolParameterKindRawValues{
    "string", "integer", "number", "boolean", "object"};

constexpr const std::array<std::string_view, 5>& jsonRawValues(AIToolParameter::Kind) {
    return aiToolParameterKindRawValues;
}

}  // namespace orvane
