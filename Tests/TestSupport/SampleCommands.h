#pragma once

#include <vector>

#include "Protocol/OrvaneCommand.h"

namespace orvane::testing {

/// One value of every command case in case order, every field (optional ones included)
/// holding a value of its own, so that a field written or read under the wrong label comes
/// back different.
std::vector<OrvaneCommand> sampleCommands();

}  // namespace orvane::testing
