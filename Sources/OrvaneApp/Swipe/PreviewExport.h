#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Support/Result.h"
#include "Surface.h"

namespace orvane {

/// One picture the swipe holds, as the `dumpSwipePreviews` request writes it: a diagnostic
/// of what a swipe would show. `decode` may run on any thread and holds its own reference
/// to the picture; it gives nothing when the picture cannot be restored.
struct PreviewExport {
    std::string name;
    std::function<platform::SharedSurface()> decode;

    /// Writes every entry that decodes as a PNG file `name` in `directory` (made with its
    /// parents; no link followed, ".." refused, each file replaced whole) and gives the
    /// paths written, in order. Entries that fail are skipped; a folder that cannot be made
    /// is an error. Any thread.
    static Result<std::vector<std::string>, std::string> write(
        const std::vector<PreviewExport>& entries, const std::string& directory);
};

}  // namespace orvane
