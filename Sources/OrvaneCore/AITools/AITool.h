#pragma once

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "AI/AIToolError.h"
#include "AI/JSONValue.h"
#include "AITools/AIToolAction.h"
#include "AITools/AIToolArguments.h"
#include "AITools/AIToolParameter.h"
#include "Codec/JSONField.h"
#include "Support/Result.h"

namespace orvane {

/// One operation offered to AI assistants under a snake-case name. `build` turns checked
/// arguments into the action; it keeps no state, so a tool may be called from any thread.
struct AITool {
    using Build = std::function<Result<AIToolAction, AIToolError>(const AIToolArguments&)>;

    std::string name;
    std::string description;
    /// In schema order: the order of the schema's "required" list and of the check below.
    std::vector<AIToolParameter> parameters;
    Build build;

    /// Refuses with "Missing <name>" the first required parameter, in declaration order,
    /// that is absent or null; then runs `build`, whose failure passes through.
    Result<AIToolAction, AIToolError> action(const JSONValue::Object& arguments) const;

    /// Name, description and parameters (the build function has no JSON form).
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("name", &AITool::name),
                          jsonField("description", &AITool::description),
                          jsonField("parameters", &AITool::parameters)};
    }
};

}  // namespace orvane
