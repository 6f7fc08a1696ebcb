#pragma once

#include <string>
#include <variant>

namespace orvane {

/// What a pill of the workspace strip stands for: a workspace by identifier, or the
/// new-workspace "+" pill.
struct WorkspaceStripTarget {
    struct NewWorkspace {
        bool operator==(const NewWorkspace&) const = default;
    };
    std::variant<std::string, NewWorkspace> value;

    static WorkspaceStripTarget workspace(std::string id) { return {std::move(id)}; }
    static WorkspaceStripTarget newWorkspace() { return {NewWorkspace{}}; }
    bool isNewWorkspace() const { return std::holds_alternative<NewWorkspace>(value); }
    /// The workspace identifier; null for the "+" pill.
    const std::string* workspaceID() const { return std::get_if<std::string>(&value); }
    bool operator==(const WorkspaceStripTarget&) const = default;
};

}  // namespace orvane
