/*
 * Builds the readable text of a file error from its errno value.
 */
#include "Persistence/FileError.h"

#include <system_error>

namespace orvane {

std::string FileError::description() const {
    return path + ": " + std::generic_category().message(code);
}

}  // namespace orvane
