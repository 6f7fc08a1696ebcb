/*
 * Turns typed names and bundle paths into lower-case keys and picks the candidate that fits a key
 * best. Bundle names and terminal names both go through the same folding, so they compare alike.
 * The matching itself compares bytes and folds nothing, so the query and the candidates must both
 * be keys already.
 */
#include "Opening/AppSearch.h"

#include "Opening/KnownBundles.h"
#include "Support/UnicodeText.h"

namespace orvane {

namespace {

/// Tab and the space separators (general category Zs).
bool isSpaceOrTab(char32_t c) {
    return c == U'\t' || c == U' ' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string AppSearch::trimmedQuery(std::string_view name) {
    std::u32string scalars = UnicodeText::scalars(name);
    std::size_t first = 0, last = scalars.size();
    while (first < last && isSpaceOrTab(scalars[first])) ++first;
    while (last > first && isSpaceOrTab(scalars[last - 1])) --last;
    return UnicodeText::utf8(std::u32string_view(scalars).substr(first, last - first));
}

std::string AppSearch::key(std::string_view query) {
    return UnicodeText::lowercased(query);
}

std::optional<std::string> AppSearch::candidateKey(std::string_view path,
                                                   std::string_view extension) {
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    // The extension is compared without its dot and with case: for "app", "/x/iTerm.app" gives
    // "iterm", while "iTerm.APP" gives none.
    if (dot == std::string_view::npos || name.substr(dot + 1) != extension) return std::nullopt;
    return key(name.substr(0, dot));
}

std::optional<std::size_t> AppSearch::bestCandidate(std::string_view key,
                                                    const std::vector<std::string>& candidates) {
    // An empty key would "begin" every name and pick an arbitrary application.
    if (key.empty()) return std::nullopt;
    // Each rule gets a pass of its own, so a better kind of match later in the list beats a weaker
    // one before it: "term" against "iterm", "terminal", "term" picks index 2, and without the
    // last entry index 1.
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i] == key) return i;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (std::string_view(candidates[i]).starts_with(key)) return i;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i].find(key) != std::string::npos) return i;
    return std::nullopt;
}

const std::map<std::string, std::string>& AppSearch::terminalBundleIDs() {
    static const std::map<std::string, std::string> table{
        {"terminal", KnownBundles::terminal}, {"iterm", KnownBundles::iTerm},
        {"iterm2", KnownBundles::iTerm},      {"ghostty", KnownBundles::ghostty},
        {"warp", KnownBundles::warp},
    };
    return table;
}

std::string AppSearch::terminalKey(const std::optional<std::string>& name) {
    std::string lowered = name ? key(*name) : std::string("terminal");
    // Trimming comes after the removal, since that can bare a space: "Warp .app" becomes "warp "
    // and then "warp".
    for (std::size_t at; (at = lowered.find(".app")) != std::string::npos;) lowered.erase(at, 4);
    return trimmedQuery(lowered);
}

}  // namespace orvane
