/*
 * Turns the tables of `VoiceGrammar` and a list of names into JSGF text with its word lists, and
 * later filters the recogniser's text against them. Phrases and names pass through `tokens`, so
 * the rules, the collected command words and the sample sentences share one lower-case ASCII
 * spelling. `make` writes the command rules, gathers the words they use, takes those out of
 * `commonWords` and writes what is left as the garbage loop. `heard` must be given the `Language`
 * the recogniser was built with, because it rejects text by that language's garbage set.
 */
#include "Voice/VoiceCommandLanguage.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include "Voice/VoiceGrammar.h"
#include "Voice/VoiceVocabulary.h"

namespace orvane {
namespace {

/// A phrase as JSGF tokens: the normal form's words, each only of letters, digits and
/// apostrophes; empty when nothing of it can be said.
std::string tokens(std::string_view phrase) {
    // Works on bytes: a byte outside ASCII ends a word just as a space or hyphen does, so "Café 2"
    // becomes "caf 2" and "Pop-Up" becomes "pop up".
    std::string out;
    std::string word;
    // Does nothing without a pending word, so a run of separators yields one space and leading
    // ones yield none.
    auto flush = [&] {
        if (word.empty()) return;
        if (!out.empty()) out += ' ';
        out += word;
        word.clear();
    };
    for (char c : phrase) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '\'')
            word += c;
        else if (u >= 'A' && u <= 'Z')
            word += static_cast<char>(u - 'A' + 'a');
        else
            flush();
    }
    // The last word has no separator after it to trigger the flush.
    flush();
    return out;
}

std::string trimmedPhrase(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return tokens(text);
}

// Joins the phrases in list order as the body of a JSGF rule. Repeats are judged after `tokens`,
// so "Mail" and "mail" become one alternative, while "don't float" and "dont float" stay two,
// since the apostrophe is kept.
template <class List>
std::string alternatives(const List& phrases) {
    std::string out;
    std::set<std::string> seen;
    for (const auto& phrase : phrases) {
        auto said = trimmedPhrase(phrase);
        if (said.empty() || !seen.insert(said).second) continue;
        if (!out.empty()) out += " | ";
        out += said;
    }
    // `<VOID>` is JSGF's rule that can never be spoken. It keeps the text well formed when there
    // are no names, and makes a sequence that needs one impossible to match.
    return out.empty() ? "<VOID>" : out;
}

// Gives arrays of different lengths one type, so that `make` can walk them in a single braced
// list. The views own nothing: the list passed in must outlive them.
template <class List>
std::vector<std::string_view> phrasesOf(const List& list) {
    std::vector<std::string_view> out;
    for (const auto& item : list) out.push_back(item);
    return out;
}

}  // namespace

// These go into the grammar text without passing through `tokens`, so an entry must already be a
// single lower-case word.
const std::vector<std::string_view>& VoiceCommandLanguage::commonWords() {
    static const std::vector<std::string_view> words{
        "a",      "about", "all",  "an",     "and",   "any",   "are",     "as",   "at",      "be",
        "bigger", "but",   "by",   "can",    "close", "could", "create",  "do",   "does",    "for",
        "from",   "get",   "give", "have",   "he",    "here",  "how",     "i",    "if",      "is",
        "it",     "its",   "just", "layout", "left",  "like",  "little",  "more", "morning", "move",
        "much",   "music", "my",   "new",    "no",    "not",   "of",      "off",  "or",      "our",
        "out",    "play",  "put",  "right",  "save",  "say",   "smaller", "so",   "some",    "that",
        "their",  "them",  "then", "there",  "these", "they",  "this",    "time", "us",      "want",
        "was",    "we",    "what", "when",   "where", "which", "who",     "why",  "will",    "with",
        "would",  "yes",   "you",  "your"};
    return words;
}

VoiceCommandLanguage::Language VoiceCommandLanguage::make(const std::vector<std::string>& names,
                                                          bool wordLoop) {
    using G = VoiceGrammar;
    // Both forms of a name are offered to the recogniser. Where they come out alike,
    // `alternatives` drops the repeat.
    std::vector<std::string> spokenNames;
    for (const auto& name : names) {
        spokenNames.push_back(VoicePlan::normalized(name));
        if (auto spoken = VoiceVocabulary::spokenForm(name)) spokenNames.push_back(*spoken);
    }
    std::vector<std::string> fixed;
    for (const auto& phrase : G::fixedPhrases) fixed.emplace_back(phrase.text);
    std::vector<std::string> numbers;
    for (const auto& [word, value] : VoicePlan::numberWords()) numbers.push_back(word);

    // A sequence binds tighter than "|" in JSGF, hence the parentheses around verb and ending
    // lists inside longer rules. `<pin>` accepts "pin mail on the workspace two" as well as "pin
    // mail on two workspace". Without `wordLoop` the public rule leaves `<garbage>` out, though
    // that rule is still written below.
    std::ostringstream text;
    text << "#JSGF V1.0;\ngrammar " << grammarName << ";\n"
         << (wordLoop ? "public <sentence> = <command> | <garbage>;\n"
                      : "public <sentence> = <command>;\n")
         << "<command> = [please] [hey orvane | orvane] <request> [now] [please];\n"
         << "<request> = <fixed> | <toWorkspace> <place> | <toApp> <name> | workspace <place>"
            " | <pin> | <float> | <unfloat> | <centre>;\n"
         << "<fixed> = " << alternatives(fixed) << ";\n"
         << "<toWorkspace> = " << alternatives(G::workspacePrefixes) << ";\n"
         << "<toApp> = " << alternatives(G::appPrefixes) << ";\n"
         << "<pin> = (" << alternatives(G::pinVerbs) << ") <name> ("
         << alternatives(G::pinPrepositions) << ") [the] [workspace] <place> [workspace];\n"
         << "<float> = (" << alternatives(G::floatVerbs) << ") <name> | "
         << tokens(G::floatMakeVerb) << " <name> (" << alternatives(G::floatMakeEndings) << ") | "
         << tokens(G::floatKeepVerb) << " <name> " << tokens(G::floatKeepEnding) << ";\n"
         << "<unfloat> = (" << alternatives(G::unfloatVerbs) << ") <name>;\n"
         << "<centre> = (" << alternatives(G::centringVerbs) << ") <name> ("
         << alternatives(G::centringEndings) << ");\n"
         << "<place> = <name> | " << alternatives(numbers) << ";\n"
         << "<name> = " << alternatives(spokenNames) << ";\n";

    // Every word the commands can say, so that the loop keeps none of them.
    std::set<std::string, std::less<>> commandWords;
    // Splits phrases the way the rules above spell them; a different split would let a command
    // word slip into the loop.
    auto addWords = [&](std::string_view phrase) {
        std::istringstream words(tokens(phrase));
        for (std::string word; words >> word;) commandWords.insert(word);
    };
    // The words written straight into the rule text rather than taken from a table. One added
    // there must be added here too, or it is missing from `words` and could remain in the loop.
    for (auto w : {"please", "hey", "orvane", "now", "workspace", "the"}) addWords(w);
    for (const auto& phrase : fixed) addWords(phrase);
    // Has to name the tables used in the rules, for the same reason.
    for (const auto& list :
         {phrasesOf(G::workspacePrefixes), phrasesOf(G::appPrefixes), phrasesOf(G::pinVerbs),
          phrasesOf(G::pinPrepositions), phrasesOf(G::floatVerbs), phrasesOf(G::floatMakeEndings),
          phrasesOf(G::unfloatVerbs), phrasesOf(G::centringVerbs), phrasesOf(G::centringEndings)})
        for (auto phrase : list) addWords(phrase);
    for (auto phrase : {G::floatMakeVerb, G::floatKeepVerb, G::floatKeepEnding}) addWords(phrase);
    for (const auto& number : numbers) addWords(number);
    for (const auto& name : spokenNames) addWords(name);

    Language language;
    std::string loop;
    // "all" leaves the loop because of "tidy all windows", and "not" because of "do not float".
    // Names count as well: with a workspace called "Music", "music" is no longer garbage. The set
    // and the loop text are filled together so that `heard` rejects exactly what the loop can say.
    for (auto word : commonWords()) {
        if (commandWords.count(word)) continue;
        language.garbage.emplace(word);
        if (!loop.empty()) loop += " | ";
        loop += word;
    }
    // Can be written last, as JSGF lets a rule be used before its definition. The "+" asks for one
    // or more words.
    text << "<garbage> = (" << (loop.empty() ? "<VOID>" : loop) << ")+;\n";
    language.grammar = text.str();
    // The set's ordering gives `words` its byte order. Loop words are included even when
    // `wordLoop` is false.
    std::set<std::string> all(commandWords.begin(), commandWords.end());
    all.insert(language.garbage.begin(), language.garbage.end());
    language.words.assign(all.begin(), all.end());
    return language;
}

// Keeps first-heard order, the normal form's words before the spoken form's, and drops repeats. It
// splits like `make`, so a name given to `make` has all these words in the language.
std::vector<std::string> VoiceCommandLanguage::spokenWords(std::string_view name) {
    std::vector<std::string> out;
    auto add = [&](std::string_view phrase) {
        std::istringstream words(tokens(phrase));
        for (std::string word; words >> word;)
            if (std::find(out.begin(), out.end(), word) == out.end()) out.push_back(word);
    };
    add(VoicePlan::normalized(name));
    if (auto spoken = VoiceVocabulary::spokenForm(name)) add(*spoken);
    return out;
}

// One loop word discards the whole text: "that open mail" gives "" as long as "that" is in the
// garbage set. Otherwise the words come back joined by single spaces. An empty hypothesis also
// gives "", so the result doesn't tell silence from rejected speech.
std::string VoiceCommandLanguage::heard(std::string_view hypothesis, const Language& language) {
    std::istringstream stream{std::string(hypothesis)};
    std::string out;
    for (std::string word; stream >> word;) {
        // The grammar's loop can lead into a command: the words it took may have been the
        // command's own, heard wrong.
        if (language.garbage.count(word)) return {};
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

std::vector<std::string> VoiceCommandLanguage::sampleSentences(std::string_view name,
                                                               std::string_view workspace) {
    using G = VoiceGrammar;
    const std::string app(name), place(workspace);
    std::vector<std::string> out;
    for (const auto& phrase : G::fixedPhrases) out.emplace_back(phrase.text);
    // The prefixes end in a space and are joined directly; verbs and endings carry none, so the
    // sentences below add it.
    for (auto prefix : G::workspacePrefixes) out.push_back(std::string(prefix) + place);
    for (auto prefix : G::appPrefixes) out.push_back(std::string(prefix) + app);
    out.push_back(std::string(G::bareWorkspacePrefix) + "two");
    for (auto verb : G::pinVerbs)
        for (auto preposition : G::pinPrepositions)
            out.push_back(std::string(verb) + " " + app + " " + std::string(preposition) + " " +
                          place);
    // The optional "the", "workspace" before the place and "workspace" after it, shown with the
    // first verb alone instead of multiplying all 18 verb and preposition pairs.
    out.push_back(std::string(G::pinVerbs[0]) + " " + app + " on the workspace " + place);
    out.push_back(std::string(G::pinVerbs[0]) + " " + app + " on " + place + " workspace");
    for (auto verb : G::floatVerbs) out.push_back(std::string(verb) + " " + app);
    for (auto ending : G::floatMakeEndings)
        out.push_back(std::string(G::floatMakeVerb) + " " + app + " " + std::string(ending));
    out.push_back(std::string(G::floatKeepVerb) + " " + app + " " +
                  std::string(G::floatKeepEnding));
    for (auto verb : G::unfloatVerbs) out.push_back(std::string(verb) + " " + app);
    for (auto verb : G::centringVerbs)
        for (auto ending : G::centringEndings)
            out.push_back(std::string(verb) + " " + app + " " + std::string(ending));
    // Uses the optional courtesy words at both ends in one sentence.
    out.push_back("please hey orvane switch to " + place + " now please");
    // Brings names into the grammar's spelling, so "Mail" is said as "mail".
    for (auto& sentence : out) sentence = tokens(sentence);
    return out;
}

}  // namespace orvane
