#pragma once

#include <string>
#include <variant>

#include "Persistence/CheckpointSaveError.h"

namespace orvane {

/// Why the checkpoint writer could not be sealed: the state handed in is not one to keep
/// (displays are changing, or none is connected), or its save failed.
struct CheckpointSealError {
    struct DisplaysChanging {
        bool operator==(const DisplaysChanging&) const = default;
    };
    struct NoDisplays {
        bool operator==(const NoDisplays&) const = default;
    };
    std::variant<DisplaysChanging, NoDisplays, CheckpointSaveError> cause;

    const CheckpointSaveError* saveError() const {
        return std::get_if<CheckpointSaveError>(&cause);
    }
    std::string message() const;
    bool operator==(const CheckpointSealError&) const = default;
};

}  // namespace orvane
