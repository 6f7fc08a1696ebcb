/*
 * Checks the required parameters in their declared order and refuses the call at the first one
 * absent or null; the builder runs only when all are there.
 */
#include "AI/AITool.h"

namespace orvane {

Result<AIToolAction, AIToolError> AITool::action(const JSONValue::Object& arguments) const {
    for (const auto& parameter : parameters) {
        if (!parameter.required) continue;
        auto found = arguments.find(parameter.name);
        if (found == arguments.end() || found->second.isNull())
            return Failure{AIToolError{"Missing " + parameter.name}};
    }
    return build(AIToolArguments{arguments});
}

}  // namespace orvane
