/*
 * Words a refused or failed seal for the user.
 */
#include "Persistence/CheckpointSealError.h"

namespace orvane {

std::string CheckpointSealError::message() const {
    if (std::holds_alternative<DisplaysChanging>(cause)) {
        return "The checkpoint was not saved because the displays are still changing.";
    }
    if (std::holds_alternative<NoDisplays>(cause)) {
        return "The checkpoint was not saved because no display is connected.";
    }
    // The other two cases have returned by now, so std::get finds the save error.
    return std::get<CheckpointSaveError>(cause).message();
}

}  // namespace orvane
