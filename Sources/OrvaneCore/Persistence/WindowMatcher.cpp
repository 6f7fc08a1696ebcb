#include "Persistence/WindowMatcher.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Support/UnicodeText.h"

namespace orvane {

namespace {

/// Without white space and line breaks at both ends, then lower case.
std::string normalisedTitle(std::string_view title) {
    return UnicodeText::lowercased(UnicodeText::trimmingWhitespace(title));
}

bool beginsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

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

WindowMatcher::MatchResult WindowMatcher::match(const std::vector<SavedWindowSlot>& slots,
                                                const std::vector<WindowRecord>& liveWindows) {
    const std::map<uint32_t, int64_t> liveOrdinals = ordinals(liveWindows);
    std::vector<std::string> liveTitles;
    liveTitles.reserve(liveWindows.size());
    for (const WindowRecord& window : liveWindows) liveTitles.push_back(normalisedTitle(window.title));
    std::vector<std::string> slotTitles;
    slotTitles.reserve(slots.size());
    for (const SavedWindowSlot& slot : slots) slotTitles.push_back(normalisedTitle(slot.fingerprint.title));

    // The pool: live windows not taken yet, in the order given.
    std::vector<bool> taken(liveWindows.size(), false);
    using Test = std::function<bool(std::size_t slot, std::size_t window)>;
    auto take = [&](std::size_t slot, const Test& test) -> std::optional<std::size_t> {
        for (std::size_t window = 0; window < liveWindows.size(); ++window) {
            if (taken[window] || liveWindows[window].bundleID != slots[slot].fingerprint.bundleID) continue;
            if (!test(slot, window)) continue;
            taken[window] = true;
            return window;
        }
        return std::nullopt;
    };

    MatchResult result;
    std::vector<std::size_t> remaining;
    const Test sameNumber = [&](std::size_t slot, std::size_t window) {
        return liveWindows[window].id == *slots[slot].windowID;
    };
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        const std::optional<std::size_t> window = slots[slot].windowID ? take(slot, sameNumber) : std::nullopt;
        if (window) result.matched.push_back(Match{slots[slot], liveWindows[*window].id});
        else remaining.push_back(slot);
    }

    const Test passes[] = {
        // The document.
        [&](std::size_t slot, std::size_t window) {
            const auto& saved = slots[slot].fingerprint.documentPath;
            const auto& live = liveWindows[window].documentPath;
            return saved && live && *saved == *live;
        },
        // The title.
        [&](std::size_t slot, std::size_t window) {
            return !slotTitles[slot].empty() && slotTitles[slot] == liveTitles[window];
        },
        // A title that begins with the other.
        [&](std::size_t slot, std::size_t window) {
            const std::string& saved = slotTitles[slot];
            const std::string& live = liveTitles[window];
            return !saved.empty() && !live.empty() && (beginsWith(live, saved) || beginsWith(saved, live));
        },
        // The rank among the app's windows.
        [&](std::size_t slot, std::size_t window) {
            return liveOrdinals.at(liveWindows[window].id) == slots[slot].fingerprint.ordinal;
        },
        // Any window of the app.
        [](std::size_t, std::size_t) { return true; },
    };
    std::vector<std::optional<std::size_t>> filled(slots.size());
    for (const Test& test : passes) {
        for (std::size_t slot : remaining) {
            if (!filled[slot]) filled[slot] = take(slot, test);
        }
    }
    for (std::size_t slot : remaining) {
        if (filled[slot]) result.matched.push_back(Match{slots[slot], liveWindows[*filled[slot]].id});
        else result.unmatchedSlots.push_back(slots[slot]);
    }
    return result;
}

}  // namespace orvane
