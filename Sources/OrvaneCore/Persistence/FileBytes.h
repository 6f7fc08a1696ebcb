#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "Support/Result.h"

namespace orvane {

/// Whole-content transfers through a descriptor the caller opened, checked and closes.
struct FileBytes {
    /// Writes all of `bytes`, retrying after interruptions and short writes; false with
    /// `errno` set when a write fails.
    static bool writeAll(int fd, std::string_view bytes);
    /// Reads to the end, retrying after interruptions; `expectedSize` (the size `fstat`
    /// gave) only reserves room. Fails with the failing read's error number.
    static Result<std::string, int> readAll(int fd, off_t expectedSize);
};

}  // namespace orvane
