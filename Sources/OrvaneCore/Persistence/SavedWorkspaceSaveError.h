#pragma once

#include <string>
#include <variant>

#include "Codec/DecodeError.h"
#include "Persistence/FileError.h"

namespace orvane {

/// Why a saved layout could not be written: its workspace list is not valid (identifiers
/// repeat, the active one is missing, or there is none), it could not be encoded, or the
/// file system refused the folder or the write.
struct SavedWorkspaceSaveError {
    struct InvalidWorkspaces {
        bool operator==(const InvalidWorkspaces&) const = default;
    };

    std::variant<InvalidWorkspaces, EncodeError, FileError> cause;

    std::string description() const;
    bool operator==(const SavedWorkspaceSaveError&) const = default;
};

}  // namespace orvane
