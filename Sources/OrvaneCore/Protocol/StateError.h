#pragma once

// The one failure a reducer step reports. It reaches clients only as its message.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace orvane {

namespace stateErrors {

struct WorkspaceNotFound {
    std::string target;
    static constexpr std::string_view caseName = "workspaceNotFound";
    bool operator==(const WorkspaceNotFound&) const = default;
};
struct WindowNotFound {
    uint32_t windowID = 0;
    static constexpr std::string_view caseName = "windowNotFound";
    bool operator==(const WindowNotFound&) const = default;
};
struct DisplayNotFound {
    std::string displayUUID;
    static constexpr std::string_view caseName = "displayNotFound";
    bool operator==(const DisplayNotFound&) const = default;
};
struct SavedWorkspaceNotFound {
    std::string name;
    static constexpr std::string_view caseName = "savedWorkspaceNotFound";
    bool operator==(const SavedWorkspaceNotFound&) const = default;
};
/// Carries its whole message: the raising step supplies a complete sentence.
struct InvalidArgument {
    std::string message;
    static constexpr std::string_view caseName = "invalidArgument";
    bool operator==(const InvalidArgument&) const = default;
};
struct CannotDeleteLastWorkspace {
    static constexpr std::string_view caseName = "cannotDeleteLastWorkspace";
    bool operator==(const CannotDeleteLastWorkspace&) const = default;
};

}  // namespace stateErrors

using StateError =
    std::variant<stateErrors::WorkspaceNotFound, stateErrors::WindowNotFound,
                 stateErrors::DisplayNotFound, stateErrors::SavedWorkspaceNotFound,
                 stateErrors::InvalidArgument, stateErrors::CannotDeleteLastWorkspace>;

static_assert(std::variant_size_v<StateError> == 6, "there are 6 state errors");

/// The message a client sees: a fixed prefix joined directly to the payload.
std::string errorDescription(const StateError& error);

}  // namespace orvane
