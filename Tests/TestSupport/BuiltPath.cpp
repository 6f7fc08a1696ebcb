/*
 * Resolves paths against the folder of the running executable, whose link is read once per
 * process.
 */
#include "TestSupport/BuiltPath.h"

#include <filesystem>

namespace orvane::test {

std::string builtPath(std::string_view fromTestProgram) {
    static const std::filesystem::path folder =
        std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return (folder / fromTestProgram).lexically_normal().string();
}

}  // namespace orvane::test
