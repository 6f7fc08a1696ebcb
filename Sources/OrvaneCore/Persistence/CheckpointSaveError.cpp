/*
 * Words a failed save by its cause: a store refusal keeps its own message, the other two get a
 * prefix.
 */
#include "Persistence/CheckpointSaveError.h"

namespace orvane {

std::string CheckpointSaveError::message() const {
    if (auto error = std::get_if<CheckpointError>(&cause)) return error->message();
    if (auto error = std::get_if<EncodeError>(&cause))
        return "Cannot encode the checkpoint: " + error->message;
    return "Cannot write the checkpoint: " + std::get<FileError>(cause).description();
}

}  // namespace orvane
