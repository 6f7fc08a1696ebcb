/*
 * Pairs saved window slots with live windows, each window going to at most one slot. ordinals
 * ranks windows within their app, and fingerprints stores that rank with the texts that identify a
 * window. match first pairs by window number, then runs ever weaker tests over the slots still
 * open. The app's bundle ID must agree in each of these steps, and slots left at the end are
 * reported as unmatched.
 */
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

/// What the passes compare of a window or a slot, canonically composed so that equivalent
/// texts compare equal; the title trimmed of white space and line breaks and lower-cased.
struct Evidence {
    std::string bundleID;
    std::optional<std::string> documentPath;
    std::string title;

    // Only the title is trimmed and lower-cased; bundle IDs and document paths stay
    // case-sensitive.
    explicit Evidence(const WindowFingerprint& of)
        : bundleID(UnicodeText::composed(of.bundleID)),
          documentPath(of.documentPath ? std::optional(UnicodeText::composed(*of.documentPath))
                                       : std::nullopt),
          title(UnicodeText::composed(
              UnicodeText::lowercased(UnicodeText::trimmingWhitespace(of.title)))) {}
};

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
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
    // Ranks start at 0 for each bundle ID in ascending window number: windows 30 and 10 of one app
    // and 20 of another give 10 rank 0, 30 rank 1 and 20 rank 0, whatever the input order.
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
    std::vector<Evidence> live;
    live.reserve(liveWindows.size());
    // The ordinal 0 is a filler that Evidence does not keep; the rank test uses liveOrdinals.
    for (const WindowRecord& window : liveWindows)
        live.emplace_back(WindowFingerprint{window.bundleID, window.documentPath, window.title, 0});
    std::vector<Evidence> saved;
    saved.reserve(slots.size());
    for (const SavedWindowSlot& slot : slots) saved.emplace_back(slot.fingerprint);

    // The pool: live windows not taken yet, in the order given.
    std::vector<bool> taken(liveWindows.size(), false);
    using Test = std::function<bool(std::size_t slot, std::size_t window)>;
    // Claims the first free window, in the order of liveWindows, that has the slot's bundle ID and
    // passes the test. A claim is never undone, so the order of calls decides who wins.
    auto take = [&](std::size_t slot, const Test& test) -> std::optional<std::size_t> {
        for (std::size_t window = 0; window < liveWindows.size(); ++window) {
            if (taken[window] || live[window].bundleID != saved[slot].bundleID) continue;
            if (!test(slot, window)) continue;
            taken[window] = true;
            return window;
        }
        return std::nullopt;
    };

    MatchResult result;
    std::vector<std::size_t> remaining;
    // Dereferences windowID, so it may only be used for slots that have one, as the loop below
    // ensures.
    const Test sameNumber = [&](std::size_t slot, std::size_t window) {
        return liveWindows[window].id == *slots[slot].windowID;
    };
    // Runs over all slots before any weaker test, so no slot can take a window that another knows
    // by number. A number now used by another app fails the bundle check and leaves the slot to
    // the passes.
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        const std::optional<std::size_t> window =
            slots[slot].windowID ? take(slot, sameNumber) : std::nullopt;
        if (window)
            result.matched.push_back(Match{slots[slot], liveWindows[*window].id});
        else
            remaining.push_back(slot);
    }

    // Ordered from strongest to weakest evidence; moving a weaker test forward would let it claim
    // windows that a stronger one could place.
    const Test passes[] = {
        // The document.
        [&](std::size_t slot, std::size_t window) {
            const auto& document = saved[slot].documentPath;
            return document && live[window].documentPath && *document == *live[window].documentPath;
        },
        // The title.
        [&](std::size_t slot, std::size_t window) {
            // Without the check for an empty title, untitled windows would count as equal and be
            // paired before their rank is considered.
            return !saved[slot].title.empty() && saved[slot].title == live[window].title;
        },
        // A title that begins with the other.
        [&](std::size_t slot, std::size_t window) {
            const std::string& a = saved[slot].title;
            const std::string& b = live[window].title;
            // Holds in both directions, so "report" and "report - edited" match whichever was
            // saved. Empty titles are excluded because they begin every text.
            return !a.empty() && !b.empty() && (beginsWith(b, a) || beginsWith(a, b));
        },
        // The rank among the app's windows.
        [&](std::size_t slot, std::size_t window) {
            // Live ranks count all windows of the app, including those already taken.
            return liveOrdinals.at(liveWindows[window].id) == slots[slot].fingerprint.ordinal;
        },
        // Any window of the app.
        [](std::size_t, std::size_t) { return true; },
    };
    std::vector<std::optional<std::size_t>> filled(slots.size());
    // Passes are the outer loop so that strong evidence for a later slot beats weak evidence for
    // an earlier one. If slot 0 shares only the title of the sole live window and slot 1 its
    // document, slot 1 gets it and slot 0 stays unmatched.
    for (const Test& test : passes) {
        for (std::size_t slot : remaining) {
            if (!filled[slot]) filled[slot] = take(slot, test);
        }
    }
    // Collected in a separate loop to keep slot order: matches by number come first, then these by
    // slot, not by pass.
    for (std::size_t slot : remaining) {
        if (filled[slot])
            result.matched.push_back(Match{slots[slot], liveWindows[*filled[slot]].id});
        else
            result.unmatchedSlots.push_back(slots[slot]);
    }
    return result;
}

}  // namespace orvane
