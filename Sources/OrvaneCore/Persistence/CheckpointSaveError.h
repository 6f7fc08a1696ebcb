#pragma once

#include <string>
#include <variant>

#include "Codec/DecodeError.h"
#include "Persistence/CheckpointError.h"
#include "Persistence/FileError.h"

namespace orvane {

/// Why a save of the checkpoint failed: the store refused it, the state could not be
/// encoded, or the file system refused the folder or the write.
struct CheckpointSaveError {
    std::variant<CheckpointError, EncodeError, FileError> cause;

    const CheckpointError* checkpointError() const { return std::get_if<CheckpointError>(&cause); }
    std::string message() const;
    bool operator==(const CheckpointSaveError&) const = default;
};

}  // namespace orvane
