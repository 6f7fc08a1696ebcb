/*
 * Turns a spoken text into a plan by trying rules in a fixed order, the first success winning:
 * fixed phrases, floating forms, workspace prefixes, app prefixes, pinning, then a bare "workspace
 * ...". A rule that takes a name also checks it against the state or the installed list, and a
 * failed check passes the text on to the next rule. The order therefore decides what an ambiguous
 * "open ..." means. The regular expressions are assembled from the header's lists, so changing a
 * list changes the matching.
 */
#include "Voice/VoiceGrammar.h"

#include <algorithm>

#include "Support/UnicodeRegex.h"

namespace orvane {

namespace {

using Action = VoicePlan::Action;

/// A fixed text as a pattern that matches exactly it.
std::string literal(std::string_view text) {
    // Escapes ASCII punctuation, so "don't" becomes "don\'t". Letters and digits must stay bare,
    // since a backslash would give some of them a special meaning, and bytes from 0x80 up must
    // too, since a backslash between them would break a UTF-8 character.
    std::string pattern;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = byte >= 0x80 || c == ' ' || (c >= 'a' && c <= 'z') ||
                           (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// The group is non-capturing, so the pattern's numbered groups hold names alone. Alternatives are
// tried from left to right, which makes the list's order part of the grammar.
template <class Texts>
std::string grammarAlternatives(const Texts& texts) {
    std::string pattern = "(?:";
    for (std::size_t index = 0; index < std::size(texts); ++index) {
        if (index > 0) pattern += '|';
        pattern += literal(texts[index]);
    }
    return pattern + ")";
}

// Each rule's pattern is compiled once, on first use, and shared by every call.
const UnicodeRegex& centringRegex() {
    static const UnicodeRegex regex(VoiceGrammar::centringPattern());
    return regex;
}
const UnicodeRegex& unfloatRegex() {
    static const UnicodeRegex regex(VoiceGrammar::unfloatPattern());
    return regex;
}
const UnicodeRegex& floatRegex() {
    static const UnicodeRegex regex(VoiceGrammar::floatPattern());
    return regex;
}
const UnicodeRegex& pinRegex() {
    static const UnicodeRegex regex(VoiceGrammar::pinPattern());
    return regex;
}

void removePrefix(std::string& text, std::string_view prefix) {
    if (text.starts_with(prefix)) text.erase(0, prefix.size());
}
void removeSuffix(std::string& text, std::string_view suffix) {
    if (text.ends_with(suffix)) text.erase(text.size() - suffix.size());
}

}  // namespace

const std::string& VoiceGrammar::centringPattern() {
    static const std::string pattern = "^" + grammarAlternatives(centringVerbs) + " (.+?) " +
                                       grammarAlternatives(centringEndings) + "$";
    return pattern;
}

const std::string& VoiceGrammar::unfloatPattern() {
    static const std::string pattern = "^" + grammarAlternatives(unfloatVerbs) + " (.+)$";
    return pattern;
}

// Has three groups: the app after "make", the app after "keep", and the text after a completed
// form. "make notes float" fills the first and "float notes" the third.
const std::string& VoiceGrammar::floatPattern() {
    static const std::string pattern = [] {
        std::string verbs = grammarAlternatives(floatVerbs);
        // The verbs' own group opened up, so that the three forms are one alternation.
        verbs = verbs.substr(3, verbs.size() - 4);
        return "^(?:" + verbs + "|" + literal(floatMakeVerb) + " (.+?) " +
               grammarAlternatives(floatMakeEndings) + "|" + literal(floatKeepVerb) + " (.+?) " +
               literal(floatKeepEnding) + ")(?: (.+))?$";
    }();
    return pattern;
}

const std::string& VoiceGrammar::pinPattern() {
    // The app group is greedy, so the last usable preposition splits the text: "pin notes on air
    // on two" gives "notes on air" and "two". The workspace group is lazy, which leaves a trailing
    // " workspace" outside it.
    static const std::string pattern = "^" + grammarAlternatives(pinVerbs) + " (.+) " +
                                       grammarAlternatives(pinPrepositions) +
                                       " (?:the )?(?:workspace )?(.+?)(?: workspace)?$";
    return pattern;
}

// Looked up by the result of `VoicePlan::appKey`, so a key must be in that form. The value is
// compared exactly with the installed names.
const std::map<std::string, std::string, std::less<>>& VoiceGrammar::spokenAliases() {
    static const std::map<std::string, std::string, std::less<>> aliases{
        {"settings", "System Settings"},    {"system preferences", "System Settings"},
        {"preferences", "System Settings"}, {"app store", "App Store"},
        {"calculator", "Calculator"},
    };
    return aliases;
}

std::optional<VoicePlan> VoiceGrammar::plan(std::string_view spoken, const OrvaneState& state,
                                            const std::vector<std::string>& installedApps) {
    // "please hey orvane go to two now please" loses "please ", "hey orvane ", " please" and then
    // " now", leaving "go to two".
    std::string text = VoicePlan::normalized(spoken);
    for (std::string_view prefix : courtesyPrefixes) removePrefix(text, prefix);
    for (std::string_view suffix : courtesySuffixes) removeSuffix(text, suffix);

    for (const FixedPhrase& phrase : fixedPhrases) {
        if (text != phrase.text) continue;
        // Not the constructor: g++ 12 under the sanitizers takes its defaulted optional
        // texts for uninitialised.
        VoicePlan plan;
        plan.action = phrase.action;
        return plan;
    }

    // Must come before the prefixes: "open mail centred" would otherwise reach "open " and ask for
    // an app called "mail centred".
    if (auto floating = floatingPlan(text, state, installedApps)) return floating;

    for (std::string_view prefix : workspacePrefixes) {
        if (!text.starts_with(prefix)) continue;
        std::string remainder = text.substr(prefix.size());
        // A prefix alone is not enough. When "mail" is no workspace, "open mail" goes on to the
        // app prefixes; when a workspace and an app share the name, the workspace wins.
        if (VoicePlan::matchWorkspace(remainder, state)) {
            return VoicePlan(Action::switchWorkspace, std::move(remainder));
        }
    }

    for (std::string_view prefix : appPrefixes) {
        if (!text.starts_with(prefix)) continue;
        std::string remainder = text.substr(prefix.size());
        // An app with windows or a pin keeps the spoken text. The installed list is asked after
        // that, and its own spelling goes into the plan.
        if (!VoicePlan::matchAppWindows(remainder, state).empty() ||
            VoicePlan::matchPinnedApp(remainder, state)) {
            return VoicePlan(Action::focusApp, std::nullopt, std::move(remainder));
        }
        if (auto installed = installedApp(remainder, installedApps)) {
            return VoicePlan(Action::focusApp, std::nullopt, std::move(*installed));
        }
    }

    // The captures leave out the whole match: index 0 is the app, index 1 the workspace. The
    // workspace alone is checked; the app is taken as spoken.
    if (auto pin = pinRegex().wholeMatch(text); pin && pin->size() == 2 && (*pin)[0] && (*pin)[1]) {
        if (VoicePlan::matchWorkspace(*(*pin)[1], state)) {
            return VoicePlan(Action::pinApp, std::move(*(*pin)[1]), std::move(*(*pin)[0]));
        }
    }

    // Matches and stores the text with its prefix, "workspace two" rather than "two".
    if (text.starts_with(bareWorkspacePrefix) && VoicePlan::matchWorkspace(text, state)) {
        return VoicePlan(Action::switchWorkspace, std::move(text));
    }
    return std::nullopt;
}

std::optional<VoicePlan> VoiceGrammar::floatingPlan(std::string_view text, const OrvaneState& state,
                                                    const std::vector<std::string>& installedApps) {
    // Gives the name to put in the plan: as spoken when the desktop knows the app by a window, a
    // pin or as floating, else as the installed list spells it. None makes the loop below try the
    // next rule.
    auto known = [&](const std::string& name) -> std::optional<std::string> {
        if (!VoicePlan::matchAppWindows(name, state).empty()) return name;
        if (VoicePlan::matchPinnedApp(name, state)) return name;
        if (VoicePlan::matchFloatingApp(name, state)) return name;
        return installedApp(name, installedApps);
    };
    // Holds a reference, which is sound because the expressions are function statics that outlive
    // the call.
    struct Rule {
        const UnicodeRegex& regex;
        Action action;
    };
    const Rule rules[] = {{centringRegex(), Action::openCentred},
                          {unfloatRegex(), Action::unfloatApp},
                          {floatRegex(), Action::floatApp}};
    for (const Rule& rule : rules) {
        std::optional<UnicodeRegex::Captures> captures = rule.regex.wholeMatch(text);
        if (!captures) continue;
        // The first group that took part names the app; the bare "float" has none.
        auto spokenApp = std::find_if(captures->begin(), captures->end(),
                                      [](const auto& capture) { return capture.has_value(); });
        if (spokenApp == captures->end()) continue;
        if (auto name = known(**spokenApp)) {
            return VoicePlan(rule.action, std::nullopt, std::move(*name));
        }
    }
    return std::nullopt;
}

std::optional<std::string> VoiceGrammar::installedApp(std::string_view spoken,
                                                      const std::vector<std::string>& installed) {
    const std::string key = VoicePlan::appKey(spoken);
    // An empty key would equal that of an installed name whose key is empty too, so it is refused
    // first.
    if (key.empty()) return std::nullopt;
    // The first equal key in list order wins. Real names come before aliases: for the key
    // "settings", an installed app with that same key is chosen over "System Settings".
    for (const std::string& name : installed) {
        if (VoicePlan::appKey(name) == key) return name;
    }
    // An alias counts when its target is installed, so a plan never names an absent application
    // through it.
    auto alias = spokenAliases().find(key);
    if (alias != spokenAliases().end() &&
        std::find(installed.begin(), installed.end(), alias->second) != installed.end()) {
        return alias->second;
    }
    return std::nullopt;
}

}  // namespace orvane
