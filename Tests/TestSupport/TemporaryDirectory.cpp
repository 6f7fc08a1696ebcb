/*
 * Gives a test a directory that lasts as long as its object, and reads and writes whole files as
 * text.
 */
#include "TestSupport/TemporaryDirectory.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace orvane::testing {

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tindra-test-XXXXXX").string();
    // `mkdtemp` writes the chosen name over the X's in place, so `path_` is taken from `pattern`
    // afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    // The error-code overloads keep a failed cleanup from throwing out of the destructor.
    std::error_code error;
    // Give back permissions a test may have taken away, so that everything can be removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    // The walk enters a directory on the increment after visiting it, so rights added in the body
    // come in time.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // `is_directory` follows links; leaving links out keeps the permissions of their targets
        // unchanged.
        if (it->is_directory(error) && !it->is_symlink(error)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        }
    }
    std::filesystem::remove_all(path_, error);
}

std::string readFileText(const std::filesystem::path& path) {
    // A file that can't be opened gives an empty string, just as an empty file does.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFileText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace orvane::testing
