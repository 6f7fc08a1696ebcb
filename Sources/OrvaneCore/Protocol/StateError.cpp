/*
 * Turns a state error into its client message by visiting the variant with one lambda per
 * alternative, so a new kind of error does not compile until it gets a lambda here.
 */
#include "Protocol/StateError.h"

#include "Support/Overloaded.h"

namespace orvane {

std::string errorDescription(const StateError& error) {
    using namespace stateErrors;
    return std::visit(
        Overloaded{
            [](const WorkspaceNotFound& e) { return "Workspace not found: " + e.target; },
            [](const WindowNotFound& e) {
                return "Window not found: " + std::to_string(e.windowID);
            },
            [](const DisplayNotFound& e) { return "Display not found: " + e.displayUUID; },
            [](const SavedWorkspaceNotFound& e) { return "Saved workspace not found: " + e.name; },
            [](const InvalidArgument& e) { return e.message; },
            [](const CannotDeleteLastWorkspace&) {
                // Every lambda must return the same type for std::visit; a bare literal would make
                // this one return a const char*.
                return std::string("Cannot delete the last remaining workspace");
            },
        },
        error);
}

}  // namespace orvane
