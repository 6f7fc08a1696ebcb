/*
 * Words the cause of a failed save as a sentence, adding the encoder's or file system's own
 * message where there is one.
 */
#include "Persistence/SavedWorkspaceSaveError.h"

namespace orvane {

std::string SavedWorkspaceSaveError::description() const {
    if (std::holds_alternative<InvalidWorkspaces>(cause))
        return "The layout's workspaces are not valid: an identifier repeats or the active "
               "workspace is missing.";
    if (auto error = std::get_if<EncodeError>(&cause))
        return "The layout cannot be encoded: " + error->message;
    // Only FileError is left here; a further alternative in cause needs its own branch above, or
    // std::get throws.
    return "The layout cannot be written: " + std::get<FileError>(cause).description();
}

}  // namespace orvane
