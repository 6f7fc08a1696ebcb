#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "AI/JSONValue.h"
#include "Codec/JSONField.h"
#include "Support/Result.h"
#include "Support/SystemVersion.h"
#include "Voice/VoicePlan.h"

namespace orvane {

/// The action list in the order the language model sees it (not `VoicePlan::Action`'s).
enum class GeneratedAction {
    arrange,
    switchWorkspace,
    nextWorkspace,
    previousWorkspace,
    createWorkspace,
    moveApp,
    pinApp,
    focusApp,
    openCentred,
    floatApp,
    unfloatApp,
    showOverview,
    tidy,
    saveLayout,
    loadLayout,
    unknown,
};
enum class GeneratedPosition { none, left, right, top, bottom };
enum class GeneratedKind { app, url, terminal };

inline constexpr std::array<std::string_view, 16> generatedActionRawValues{
    "arrange",    "switchWorkspace", "nextWorkspace", "previousWorkspace", "createWorkspace",
    "moveApp",    "pinApp",          "focusApp",      "openCentred",       "floatApp",
    "unfloatApp", "showOverview",    "tidy",          "saveLayout",        "loadLayout",
    "unknown"};
inline constexpr std::array<std::string_view, 5> generatedPositionRawValues{"none", "left", "right",
                                                                            "top", "bottom"};
inline constexpr std::array<std::string_view, 3> generatedKindRawValues{"app", "url", "terminal"};

constexpr const std::array<std::string_view, 16>& jsonRawValues(GeneratedAction) {
    return generatedActionRawValues;
}
constexpr const std::array<std::string_view, 5>& jsonRawValues(GeneratedPosition) {
    return generatedPositionRawValues;
}
constexpr const std::array<std::string_view, 3>& jsonRawValues(GeneratedKind) {
    return generatedKindRawValues;
}

/// Why a model's answer is not a `GeneratedPlan`: a property missing or of the wrong type,
/// or a name outside an enumeration's list. From release 27 on it is the content's parsing
/// error and carries the answer's JSON text; before, it is a generation error without it.
struct GeneratedContentError {
    std::string message;
    std::optional<std::string> rawContent;

    const std::string& description() const { return message; }
    bool operator==(const GeneratedContentError&) const = default;
};

/// How one answer type is described to the model: a record's properties in order, or an
/// enumeration's allowed strings in order. Part of the model's instructions, word for word.
struct GeneratedSchema {
    struct Property {
        std::string name;
        std::optional<std::string> description;
        /// "string", "boolean", "integer", "array", or the name of another answer type.
        std::string type;
        /// Of an array: its element type.
        std::optional<std::string> elementType;
        /// Of an array: the most elements it may have.
        std::optional<int64_t> maximumCount;
        /// Of an integer: the closed range it must lie in.
        std::optional<std::pair<int64_t, int64_t>> range;
        bool operator==(const Property&) const = default;
    };

    std::string name;
    std::vector<Property> properties;
    std::vector<std::string> choices;

    /// As the tree handed to the model: {"name", "properties": [...]} or {"name", "choices"}.
    JSONValue json() const;
    bool operator==(const GeneratedSchema&) const = default;
};

struct GeneratedItem {
    GeneratedKind kind = GeneratedKind::app;
    std::string value;
    std::string command;
    std::string folder;
    std::string terminalApp;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("kind", &GeneratedItem::kind),
                          jsonField("value", &GeneratedItem::value),
                          jsonField("command", &GeneratedItem::command),
                          jsonField("folder", &GeneratedItem::folder),
                          jsonField("terminalApp", &GeneratedItem::terminalApp)};
    }
    bool operator==(const GeneratedItem&) const = default;
};

struct GeneratedPane {
    GeneratedPosition position = GeneratedPosition::none;
    int64_t size = 0;
    std::vector<GeneratedItem> items;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("position", &GeneratedPane::position),
                          jsonField("size", &GeneratedPane::size),
                          jsonField("items", &GeneratedPane::items)};
    }
    bool operator==(const GeneratedPane&) const = default;
};

/// The shape the language model answers a voice request in: the model-side twin of
/// `VoicePlan`, with every property required (an unsaid detail is "", 0, false or []) and
/// the actions in the model's own order. Pure; any thread.
struct GeneratedPlan {
    GeneratedAction action = GeneratedAction::unknown;
    std::string workspace;
    std::string app;
    std::string name;
    bool vertical = false;
    std::vector<GeneratedPane> panes;

    static constexpr int64_t maximumPanes = 4;
    static constexpr int64_t maximumItems = 6;
    static constexpr int64_t maximumSize = 90;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("action", &GeneratedPlan::action),
                          jsonField("workspace", &GeneratedPlan::workspace),
                          jsonField("app", &GeneratedPlan::app),
                          jsonField("name", &GeneratedPlan::name),
                          jsonField("vertical", &GeneratedPlan::vertical),
                          jsonField("panes", &GeneratedPlan::panes)};
    }
    bool operator==(const GeneratedPlan&) const = default;

    /// The six answer types' schemas: the plan, the pane, the item, then the three
    /// enumerations.
    static const std::vector<GeneratedSchema>& schemas();
    /// The tree handed to the model: {"root": "GeneratedPlan", "definitions": [...]}.
    static const JSONValue& schemaJSON();

    /// Reads a generated answer, every property by its name, the first failure ending it.
    static Result<GeneratedPlan, GeneratedContentError> decode(const JSONValue& content,
                                                               const SystemVersion& system);
    /// The answer as generated content: the same names, `panes` always present.
    JSONValue generatedContent() const;
    /// The plan it asks for: names matched as text, empty texts and sizes of 0 absent.
    VoicePlan plan() const;
};

}  // namespace orvane
