#pragma once

#include <string>
#include <string_view>

namespace orvane::test {

/// The absolute path of a file of the build tree, given relative to the folder of the running
/// test program (the build passes such paths, so that a compile line names no clone's folder
/// and every clone shares the compiler cache).
std::string builtPath(std::string_view fromTestProgram);

}  // namespace orvane::test
