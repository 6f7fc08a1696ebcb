#include "Persistence/WindowMatcher.h"

#include <algorithm>
#include <string>

namespace orvane {

std::map<uint32_t, int64_t> WindowMatcher::ordinals(const std::vector<WindowRecord>& windows) {
    std::vector<const WindowRecord*> ordered;
    ordered.reserve(windows.size());
    for (const auto& window : windows) ordered.push_back(&window);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const WindowRecord* a, const WindowRecord* b) { return a->id < b->id; });
    std::map<std::string, int64_t> counts;
    std::map<uint32_t, int64_t> result;
    for (const auto* window : ordered) result.emplace(window->id, counts[window->bundleID]++);
    return result;
}

std::map<uint32_t, WindowFingerprint> WindowMatcher::fingerprints(
    const std::vector<WindowRecord>& windows) {
    auto ranks = ordinals(windows);
    std::map<uint32_t, WindowFingerprint> result;
    for (const auto& window : windows) {
        result.emplace(window.id, WindowFingerprint{window.bundleID, window.documentPath,
                                                    window.title, ranks.at(window.id)});
    }
    return result;
}

}  // namespace orvane
