#pragma once

// Shared by the catalogue's sources only.

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "AITools/AITool.h"

namespace orvane::aitoolcatalog {

/// The arguments of one call for a build function: each read either gives its value or
/// ends the build with the accessor's failure, so a build reads like the action it makes.
class Reads {
  public:
    explicit Reads(const AIToolArguments& arguments) : arguments_(arguments) {}

    std::string string(std::string_view name) const { return take(arguments_.string(name)); }
    std::optional<std::string> optionalString(std::string_view name) const {
        return arguments_.optionalString(name);
    }
    uint32_t windowID(std::string_view name) const { return take(arguments_.windowID(name)); }
    int64_t integer(std::string_view name) const { return take(arguments_.integer(name)); }
    std::optional<int64_t> optionalInteger(std::string_view name) const {
        return arguments_.optionalInteger(name);
    }
    double number(std::string_view name) const { return take(arguments_.number(name)); }
    bool boolean(std::string_view name, bool fallback) const {
        return arguments_.boolean(name, fallback);
    }
    const AIToolArguments& arguments() const { return arguments_; }

    template <class T>
    static T take(Result<T, AIToolError> result) {
        if (!result) throw result.error();
        return std::move(*result);
    }
    static void check(const Result<void, AIToolError>& result) {
        if (!result) throw result.error();
    }

  private:
    const AIToolArguments& arguments_;
};

/// A build function from a lambda over `Reads` that returns a command or an action; a
/// failed read becomes the build's failure.
template <class F>
AITool::Build build(F makeAction) {
    return [makeAction](const AIToolArguments& arguments) -> Result<AIToolAction, AIToolError> {
        try {
            auto made = makeAction(Reads(arguments));
            if constexpr (std::is_same_v<decltype(made), AIToolAction>)
                return made;
            else
                return AIToolAction::command(OrvaneCommand(std::move(made)));
        } catch (const AIToolError& error) {
            return Failure{error};
        }
    };
}

/// A tool whose command has no payload.
template <class Command>
AITool plainTool(std::string name, std::string description) {
    return AITool{
        std::move(name), std::move(description), {}, build([](const Reads&) { return Command{}; })};
}

using Kind = AIToolParameter::Kind;
inline constexpr bool required = true;
inline constexpr bool optional = false;

std::vector<AITool> inspectionTools();
std::vector<AITool> workspaceTools();
std::vector<AITool> windowTools();
std::vector<AITool> tabTools();
std::vector<AITool> layoutTools();
std::vector<AITool> appTools();
std::vector<AITool> openingTools();
std::vector<AITool> voiceTools();
std::vector<AITool> diagnosticTools();

}  // namespace orvane::aitoolcatalog
