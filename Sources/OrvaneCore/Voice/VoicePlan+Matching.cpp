/*
 * Turns spoken names into comparison keys and looks them up among a state's workspaces, windows,
 * pins and floating apps. Both sides of a comparison take the same form, `normalized` for
 * workspaces and `appKey`, which builds on it, for apps, so case, punctuation and extra spaces
 * make no difference. `appName` tries the three app matchers in turn. A matcher that finds nothing
 * returns an empty result, while `appName` falls back to the spoken text.
 */
#include <algorithm>

#include "Support/UnicodeText.h"
#include "Voice/VoicePlan.h"

namespace orvane {

namespace {

bool isASCII(std::string_view text) {
    // The cast matters where `char` is signed: bytes from 0x80 up would be negative there and pass
    // as ASCII.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

/// Appends a kept scalar's bytes, turning runs of spaces into one space between words.
class WordJoiner {
  public:
    // A space is only noted here and written by the next `append`. Leading and trailing spaces
    // thus vanish, and "a - b" becomes "a b" because the dropped dash leaves the noted space in
    // place.
    void space() { pendingSpace_ = !text_.empty(); }
    void append(std::string_view bytes) {
        if (pendingSpace_) text_ += ' ';
        pendingSpace_ = false;
        text_ += bytes;
    }
    std::string take() { return std::move(text_); }

  private:
    std::string text_;
    bool pendingSpace_ = false;
};

// The views point into `normalized`, so the caller must keep that string alive. Single spaces
// between words are assumed; a double space would give an empty word.
std::vector<std::string_view> words(std::string_view normalized) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (start < normalized.size()) {
        std::size_t end = normalized.find(' ', start);
        if (end == std::string_view::npos) end = normalized.size();
        result.push_back(normalized.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

/// At least `count` user-perceived characters.
bool hasCharacters(std::string_view text, std::size_t count) {
    if (isASCII(text)) return text.size() >= count;
    return UnicodeText::characters(text).size() >= count;
}

/// Every "workspace " taken out, left to right, without looking again at what is left.
std::string withoutWorkspaceWord(std::string_view key) {
    constexpr std::string_view word = "workspace ";
    std::string result;
    std::size_t position = 0;
    for (std::size_t found; (found = key.find(word, position)) != std::string_view::npos;) {
        result.append(key.substr(position, found - position));
        position = found + word.size();
    }
    result.append(key.substr(position));
    return result;
}

}  // namespace

std::string VoicePlan::normalized(std::string_view text) {
    WordJoiner joined;
    // Plain ASCII needs neither decoding nor Unicode case rules, so it takes this shorter path
    // with the same set of kept characters.
    if (isASCII(text)) {
        for (char c : text) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c == ' ') {
                joined.space();
            } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\t') {
                joined.append(std::string_view(&c, 1));
            }
        }
        return joined.take();
    }
    // Lowercasing comes before the filter because it can turn one scalar into several, each of
    // which must be tested.
    for (char32_t scalar : UnicodeText::scalars(UnicodeText::lowercased(text))) {
        if (scalar == U' ') {
            joined.space();
        } else if (scalar == U'\t' || UnicodeText::isAlphanumeric(scalar)) {
            joined.append(UnicodeText::utf8(std::u32string_view(&scalar, 1)));
        }
    }
    return joined.take();
}

std::string VoicePlan::appKey(std::string_view name) {
    const std::string text = normalized(name);
    std::vector<std::string_view> parts = words(text);
    if (!parts.empty() && parts.front() == "the") parts.erase(parts.begin());
    // Counted after "the" is gone, so "the browser" keeps its only word while "The Mail App"
    // becomes "mail". At most one trailing word is removed.
    if (parts.size() >= 2 &&
        (parts.back() == "app" || parts.back() == "window" || parts.back() == "browser")) {
        parts.pop_back();
    }
    std::string key;
    for (std::string_view part : parts) {
        if (!key.empty()) key += ' ';
        key += part;
    }
    return key;
}

std::optional<std::string> VoicePlan::nonEmpty(std::string_view text) {
    std::string trimmed = UnicodeText::trimmingWhitespace(text);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

std::optional<std::string> VoicePlan::matchWorkspace(std::string_view spoken,
                                                     const OrvaneState& state) {
    const std::string key = withoutWorkspaceWord(normalized(spoken));
    const auto number = numberWords().find(key);
    // "Workspace two" gives the key "two" and the candidate "2". The candidate is compared with
    // identifiers and the key with names, so a workspace named "Two" can also be found.
    const std::string candidate =
        number != numberWords().end() ? std::to_string(number->second) : key;

    std::vector<std::string> names;
    names.reserve(state.workspaces.size());
    for (const auto& workspace : state.workspaces) names.push_back(normalized(workspace.name));

    // A name of emoji or punctuation alone normalises to nothing, which every key begins
    // with and every empty key equals: such names are never matched by name, and an empty
    // key only by identifier.
    for (std::size_t index = 0; index < names.size(); ++index) {
        const Workspace& workspace = state.workspaces[index];
        // Identifier and full name are tried together for each workspace, so the earlier workspace
        // in the state wins whichever way it matches.
        if (workspace.id == candidate) return workspace.id;
        if (!key.empty() && !names[index].empty() && names[index] == key) return workspace.id;
    }
    if (key.empty()) return std::nullopt;
    for (std::size_t index = 0; index < names.size(); ++index) {
        const std::string& name = names[index];
        if (name.empty()) continue;
        // Reached only when no workspace matched in full. "Dev" finds "Development", and "dev
        // please" finds "Dev"; the first in state order wins, not the longest name.
        if (name.starts_with(key) || key.starts_with(name)) return state.workspaces[index].id;
    }
    return std::nullopt;
}

std::vector<WindowRecord> VoicePlan::matchAppWindows(std::string_view spoken,
                                                     const OrvaneState& state) {
    const std::string key = appKey(spoken);
    if (key.empty()) return {};
    // The table walks in ascending window number; a key per distinct app name.
    std::vector<std::pair<const WindowRecord*, std::string>> candidates;
    // Saves normalising the same app name again for each of its windows. The map's keys and the
    // candidates' pointers refer into `state`, which outlives both.
    std::map<std::string_view, std::string> keys;
    for (const auto& [id, window] : state.windows) {
        if (!window.isDocument() || window.isMinimized()) continue;
        auto known = keys.find(window.appName);
        if (known == keys.end()) known = keys.emplace(window.appName, appKey(window.appName)).first;
        candidates.emplace_back(&window, known->second);
    }
    std::vector<WindowRecord> exact;
    for (const auto& [window, windowKey] : candidates) {
        if (windowKey == key) exact.push_back(*window);
    }
    // Exact matches shut out containing ones, so "code" does not bring in Xcode while a Code
    // window is open. Keys of one or two characters stop here, as they would be contained in too
    // many names.
    if (!exact.empty() || !hasCharacters(key, 3)) return exact;
    std::vector<WindowRecord> containing;
    for (const auto& [window, windowKey] : candidates) {
        // This is how "chrome" finds the windows of "Google Chrome".
        if (windowKey.find(key) != std::string::npos) containing.push_back(*window);
    }
    return containing;
}

std::optional<AppWorkspacePin> VoicePlan::matchPinnedApp(std::string_view spoken,
                                                         const OrvaneState& state) {
    const std::string key = appKey(spoken);
    if (key.empty()) return std::nullopt;
    for (const auto& pin : state.appWorkspacePins()) {
        // Pins need equal keys; there is no containment step as there is for windows.
        if (appKey(pin.appName) == key) return pin;
    }
    return std::nullopt;
}

std::optional<FloatingApp> VoicePlan::matchFloatingApp(std::string_view spoken,
                                                       const OrvaneState& state) {
    const std::string key = appKey(spoken);
    if (key.empty()) return std::nullopt;
    for (const auto& floating : state.floatingApps()) {
        if (appKey(floating.appName) == key) return floating;
    }
    return std::nullopt;
}

std::string VoicePlan::appName(std::string_view spoken, const OrvaneState& state) {
    // Only windows match by containment, so "chrome" becomes "Google Chrome" through an open
    // window, whereas a pin or floating entry needs the full name.
    if (auto windows = matchAppWindows(spoken, state); !windows.empty()) {
        return windows.front().appName;
    }
    if (auto pin = matchPinnedApp(spoken, state)) return pin->appName;
    if (auto floating = matchFloatingApp(spoken, state)) return floating->appName;
    return std::string(spoken);
}

}  // namespace orvane
