/*
 * Gathers the names a voice command may contain and a table of rewrites from heard forms to
 * intended ones, then applies that table to text. The constructor collects the terms, derives
 * spoken forms from their capitals and sorts the rewrites longest first, with a compiled pattern
 * for each. canonicalizing runs them in that order and relies on corrections_ and patterns_
 * matching index by index. Compiled patterns are shared between vocabularies through a locked
 * table.
 */
#include "Voice/VoiceVocabulary.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "Support/UnicodeText.h"
#include "Voice/VoiceContext.h"

namespace orvane {

const std::vector<std::string> VoiceVocabulary::orvaneTerms{
    "Terminal", "iTerm", "Ghostty", "Warp", "Overview", "Mission Control"};

// The longer "the slayout" has to run before "slayout", or the text would end up as "the layout";
// the constructor's sort by length sees to that.
const std::vector<VoiceVocabulary::Correction> VoiceVocabulary::fixedCorrections{
    {"interim window", "iTerm window"},
    {"the slayout", "this layout"},
    {"slayout", "layout"},
};

namespace {

struct WordEnding {
    std::string_view ending;
    std::string_view replacement;
};
// Tried in order until a stem is ordinary. "ing" stands twice because a stem may have lost an e:
// "opening" gives "open", while "tiling" gives "til" and then "tile".
constexpr std::array<WordEnding, 5> wordEndings{
    {{"ies", "y"}, {"es", ""}, {"s", ""}, {"ing", ""}, {"ing", "e"}}};

bool isLetter(char32_t scalar) {
    return (U_GET_GC_MASK(scalar) & U_GC_L_MASK) != 0;
}
bool isFormat(char32_t scalar) {
    return u_charType(static_cast<UChar32>(scalar)) == U_FORMAT_CHAR;
}
// Wider than decimal digits: fractions and other signs with a numeric value count too.
bool isNumeric(char32_t scalar) {
    return u_getIntPropertyValue(static_cast<UChar32>(scalar), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::string_view trimmingSpacesAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

/// Without format-category scalars (joiners, direction marks), trimmed of spaces and tabs.
bool isASCII(std::string_view text) {
    // char may be signed, and bytes of 0x80 and up would then be negative and pass the test, hence
    // the cast.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

/// The characters of a text; one byte each for ASCII without line breaks, where no
/// character joins two bytes.
std::vector<std::string> charactersOf(std::string_view text) {
    // A carriage return followed by a line feed is one character in Unicode, so text holding one
    // takes the full route.
    if (isASCII(text) && text.find('\r') == std::string_view::npos) {
        std::vector<std::string> characters;
        characters.reserve(text.size());
        for (char c : text) characters.emplace_back(1, c);
        return characters;
    }
    return UnicodeText::characters(text);
}

std::string cleaned(std::string_view text) {
    if (isASCII(text)) return std::string(trimmingSpacesAndTabs(text));
    std::u32string kept;
    for (char32_t scalar : UnicodeText::scalars(text))
        if (!isFormat(scalar)) kept += scalar;
    // Format scalars go before the trimming, so that spaces behind a leading mark are reached. The
    // trimmed view points into a temporary and is copied before that ends.
    return std::string(trimmingSpacesAndTabs(UnicodeText::utf8(kept)));
}

std::size_t letterCount(std::string_view text) {
    const auto scalars = UnicodeText::scalars(text);
    return static_cast<std::size_t>(std::count_if(scalars.begin(), scalars.end(), isLetter));
}

bool endsWith(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

/// ICU's own syntax characters escaped; letters, digits and other scripts stand for
/// themselves.
std::string escapedForPattern(std::string_view literal) {
    std::string escaped;
    for (char c : literal) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up belong to multi-byte UTF-8 characters, which a backslash in between
        // would break.
        const bool plain = byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9');
        if (!plain) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// The heard form must not be blank, since an empty pattern would match without any word; the
// constructor drops such forms. The lookarounds demand that no letter or number touches the match,
// so "slayout" is not found inside "slayouts".
UnicodeRegex compiledPattern(std::string_view heard) {
    std::string joined;
    std::size_t start = 0;
    while (start <= heard.size()) {
        std::size_t end = heard.find(' ', start);
        if (end == std::string_view::npos) end = heard.size();
        if (end > start) {
            // Words may be parted by any run of white space or hyphens, so "mission control" also
            // matches "Mission-Control".
            if (!joined.empty()) joined += "[\\s-]+";
            joined += escapedForPattern(heard.substr(start, end - start));
        }
        start = end + 1;
    }
    // Only the words ignore case: closing the bound classes over case (which changes
    // nothing, letters stay letters) would cost milliseconds per pattern.
    return UnicodeRegex("(?<![\\p{L}\\p{N}])(?i:" + joined + ")(?![\\p{L}\\p{N}])");
}

/// The pattern of a heard form. Compiling one costs about a tenth of a millisecond (ICU
/// builds the letter and number classes each time) and every vocabulary repeats most of the
/// last one's, so patterns are kept process-wide by heard form, up to a bound.
UnicodeRegex pattern(const std::string& heard) {
    static std::mutex lock;
    static std::map<std::string, UnicodeRegex, std::less<>> kept;
    constexpr std::size_t bound = 4096;
    {
        std::lock_guard guard(lock);
        // Handed out by value, because a later clear would leave a reference dangling.
        if (auto found = kept.find(heard); found != kept.end()) return found->second;
    }
    // Compiled outside the lock so that other threads need not wait. Two threads may build the
    // same pattern; emplace then keeps the one stored first.
    UnicodeRegex made = compiledPattern(heard);
    std::lock_guard guard(lock);
    // A full table is emptied as a whole, which costs no more than compiling again the patterns
    // still wanted.
    if (kept.size() >= bound) kept.clear();
    kept.emplace(heard, made);
    return made;
}

const UnicodeRegex& parenthesisedParts() {
    // Takes the white space before the bracket as well, so "Notes (Beta)" becomes "Notes".
    static const UnicodeRegex regex("\\s*\\([^)]*\\)");
    return regex;
}

/// The taught words' texts, the workspaces, the apps, the distinctive installed names, then
/// the fixed terms, each kept once ignoring case and only with three letters or more.
std::vector<std::string> gatheredTerms(const std::vector<std::string>& workspaces,
                                       const std::vector<std::string>& apps,
                                       const std::vector<std::string>& installedApps,
                                       const std::vector<VoiceWord>& words,
                                       const VoiceVocabulary::OrdinaryWordTest& isOrdinaryWord) {
    std::vector<std::string_view> candidates;
    // The order of the sources settles the spelling: of names that differ only in case the first
    // is kept, so a taught "GitHub" wins over a workspace "github".
    for (const auto& word : words) candidates.push_back(word.text);
    candidates.insert(candidates.end(), workspaces.begin(), workspaces.end());
    candidates.insert(candidates.end(), apps.begin(), apps.end());
    std::vector<std::string> distinctive;
    for (const auto& installed : installedApps) {
        std::string name = cleaned(parenthesisedParts().replacingAll(installed, ""));
        if (name.empty() || name.front() == '.') continue;
        if (std::any_of(VoiceVocabulary::auxiliaryNameEndings.begin(),
                        VoiceVocabulary::auxiliaryNameEndings.end(),
                        [&](std::string_view ending) { return endsWith(name, ending); }))
            continue;
        // Only installed names must pass this test; workspaces, apps and taught words are taken
        // whether ordinary or not.
        if (VoiceVocabulary::isDistinctive(name, isOrdinaryWord))
            distinctive.push_back(std::move(name));
    }
    // The views are taken once distinctive has stopped growing, as a push_back could move its
    // strings and leave them dangling.
    candidates.insert(candidates.end(), distinctive.begin(), distinctive.end());
    candidates.insert(candidates.end(), VoiceVocabulary::orvaneTerms.begin(),
                      VoiceVocabulary::orvaneTerms.end());

    std::vector<std::string> terms;
    std::set<std::string, std::less<>> seen;
    for (std::string_view candidate : candidates) {
        std::string term = cleaned(candidate);
        // Letters are counted, not characters: "dev" has three and stays, "C++" has one and goes.
        if (letterCount(term) <= 2) continue;
        if (!seen.insert(UnicodeText::lowercased(term)).second) continue;
        terms.push_back(std::move(term));
    }
    return terms;
}

}  // namespace

// Reads the names out of the state and leaves the work to the other constructor. Pinned apps
// follow the document apps, so an app in both keeps the spelling of the latter.
VoiceVocabulary::VoiceVocabulary(const OrvaneState& state,
                                 const std::vector<std::string>& installedApps,
                                 const OrdinaryWordTest& isOrdinaryWord)
    : VoiceVocabulary(
          [&] {
              std::vector<std::string> names;
              for (const auto& workspace : state.workspaces) names.push_back(workspace.name);
              return names;
          }(),
          [&] {
              std::vector<std::string> apps = VoiceContext::documentAppNames(state);
              for (const auto& pin : state.appWorkspacePins()) apps.push_back(pin.appName);
              return apps;
          }(),
          installedApps, state.voiceWords(), isOrdinaryWord) {}

VoiceVocabulary::VoiceVocabulary(const std::vector<std::string>& workspaces,
                                 const std::vector<std::string>& apps,
                                 const std::vector<std::string>& installedApps,
                                 const std::vector<VoiceWord>& words,
                                 const OrdinaryWordTest& isOrdinaryWord)
    : terms_(gatheredTerms(workspaces, apps, installedApps, words, isOrdinaryWord)) {
    // Candidates run from taught words through derived spoken forms to the fixed ones. The first
    // to claim a heard form keeps it, so a taught word overrides a fixed correction.
    std::vector<Correction> candidates;
    for (const auto& word : words)
        for (const auto& heard : word.heardAs) candidates.push_back({heard, word.text});
    for (const auto& term : terms_)
        if (auto spoken = spokenForm(term)) candidates.push_back({std::move(*spoken), term});
    candidates.insert(candidates.end(), fixedCorrections.begin(), fixedCorrections.end());

    std::set<std::string, std::less<>> seen;
    std::vector<std::pair<std::size_t, Correction>> kept;
    for (auto& candidate : candidates) {
        std::string heard = UnicodeText::lowercased(trimmingSpacesAndTabs(candidate.heard));
        // A form that differs from its meaning only in case is no rewrite. It is dropped before it
        // enters seen, so it does not block a later candidate with the same heard form.
        if (heard.empty() || heard == UnicodeText::lowercased(candidate.means)) continue;
        if (!seen.insert(heard).second) continue;
        // Measured before the next line moves heard away.
        const std::size_t length = charactersOf(heard).size();
        kept.push_back({length, Correction{std::move(heard), std::move(candidate.means)}});
    }
    // Longer forms go first so that a shorter one cannot consume part of them; the stable sort
    // keeps source order among equal lengths.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    corrections_.reserve(kept.size());
    patterns_.reserve(kept.size());
    for (auto& [length, correction] : kept) {
        // The pattern is fetched before the correction is moved from, and both lists grow together
        // to keep their indexes aligned.
        patterns_.push_back(pattern(correction.heard));
        corrections_.push_back(std::move(correction));
    }
}

std::string VoiceVocabulary::canonicalizing(std::string_view text) const {
    std::string result(text);
    // Each rewrite works on the result of those before it: once "the slayout" has become "this
    // layout", the rule for "slayout" finds nothing there.
    for (std::size_t i = 0; i < corrections_.size(); ++i)
        result = patterns_[i].replacingAll(result, corrections_[i].means);
    return result;
}

std::optional<std::string> VoiceVocabulary::spokenForm(std::string_view term) {
    std::vector<std::string> words;
    std::string word;
    std::string last;
    for (auto& character : charactersOf(term)) {
        // A word starts at a capital that follows a lower-case letter or a digit: "OpenZeppelin"
        // gives "open zeppelin". Capitals in a row stay together, so "HTMLView" is not split.
        if (UnicodeText::isUppercaseCharacter(character) && !word.empty() &&
            (UnicodeText::isLowercaseCharacter(last) || UnicodeText::isNumericCharacter(last))) {
            words.push_back(std::move(word));
            word.clear();
        }
        word += character;
        last = std::move(character);
    }
    if (!word.empty()) words.push_back(std::move(word));
    std::string spoken;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) spoken += ' ';
        spoken += words[i];
    }
    spoken = UnicodeText::lowercased(spoken);
    // Equal texts mean that no split was made, so the term needs no spoken form of its own.
    if (spoken == UnicodeText::lowercased(term)) return std::nullopt;
    return spoken;
}

// A name stands out when it has a spoken form, carries a number, or holds at least one word that
// is not ordinary even without its ending.
bool VoiceVocabulary::isDistinctive(std::string_view name, const OrdinaryWordTest& isOrdinaryWord) {
    if (spokenForm(name)) return true;
    const std::u32string scalars = UnicodeText::scalars(name);
    if (std::any_of(scalars.begin(), scalars.end(), isNumeric)) return true;

    std::vector<std::string> words;
    std::u32string word;
    auto finish = [&] {
        if (!word.empty()) words.push_back(UnicodeText::lowercased(UnicodeText::utf8(word)));
        word.clear();
    };
    for (char32_t scalar : scalars) {
        // A combining mark continues a word but cannot start one, so a decomposed accent does not
        // cut a word in two.
        if (isLetter(scalar) || (!word.empty() && (U_GET_GC_MASK(scalar) & U_GC_M_MASK)))
            word += scalar;
        else
            finish();
    }
    // The last word has no separator behind it and is closed here.
    finish();
    // Reached by names of signs alone, as numbers have already returned true.
    if (words.empty()) return false;

    for (const auto& lower : words) {
        const std::size_t length = UnicodeText::scalars(lower).size();
        bool ordinary = isOrdinaryWord(lower);
        for (std::size_t i = 0; !ordinary && i < wordEndings.size(); ++i) {
            const auto [ending, replacement] = wordEndings[i];
            // At least three scalars must remain: "tiling" (6 > 5) is shortened, "king" (4) is
            // not. The endings are ASCII, so their byte size is also their scalar count.
            if (!endsWith(lower, ending) || length <= ending.size() + 2) continue;
            std::string stem = lower.substr(0, lower.size() - ending.size());
            stem += replacement;
            ordinary = isOrdinaryWord(stem);
        }
        if (!ordinary) return true;
    }
    return false;
}

}  // namespace orvane
