#pragma once

#include <string>

namespace orvane {

/// A failed file-system call: the item concerned and the system's error number.
struct FileError {
    std::string path;
    int code = 0;

    /// "<path>: <the system's text for the error>", e.g. "/x/checkpoint.json: Permission denied".
    std::string description() const;
    bool operator==(const FileError&) const = default;
};

}  // namespace orvane
