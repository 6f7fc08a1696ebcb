/*
 * Checks the vocabulary that helps speech recognition with names: which terms it gathers, which
 * misheard spellings it corrects, and how those corrections are applied to a text. The tests build
 * it either from plain lists or from a whole state, and pass in the test for ordinary words as a
 * function, so the results do not depend on a dictionary of the machine.
 */
#include <gtest/gtest.h>

#include <set>

#include "OrvaneCore/Voice/VoiceDesktop.h"
#include "Voice/VoiceVocabulary.h"

namespace orvane {
namespace {

using Correction = VoiceVocabulary::Correction;

// Holds base forms only, so a plural such as "Libraries" counts as ordinary only if it is first
// reduced to "library".
const std::set<std::string> smallWordList{"photo",  "booth",  "library", "note",
                                          "browse", "editor", "mail",    "calendar"};
bool ordinary(const std::string& word) {
    return smallWordList.count(word) > 0;
}
// Stands for a machine that has no word list.
bool nothingOrdinary(const std::string&) {
    return false;
}

VoiceVocabulary vocabulary(std::vector<std::string> workspaces, std::vector<std::string> apps,
                           std::vector<std::string> installed, std::vector<VoiceWord> words = {}) {
    return VoiceVocabulary(workspaces, apps, installed, words, ordinary);
}

// Appends the built-in terms from the class itself, so the expectations below list just the terms
// a test adds.
std::vector<std::string> withFixedTerms(std::vector<std::string> terms) {
    terms.insert(terms.end(), VoiceVocabulary::orvaneTerms.begin(),
                 VoiceVocabulary::orvaneTerms.end());
    return terms;
}

TEST(VoiceVocabulary, TaughtSpellingsComeFirstAndKeepTheirOrder) {
    const VoiceVocabulary made =
        vocabulary({}, {}, {}, {VoiceWord{"Zed", VoiceWord::spellings("said, zedd")}});
    EXPECT_EQ(made.terms(), withFixedTerms({"Zed"}));
    // The built-in corrections come first and the taught ones last. "the slayout" stands before
    // "slayout": if the shorter one were repaired first, the text would read "the layout" and the
    // longer one would no longer fit.
    const std::vector<Correction> expected{{"interim window", "iTerm window"},
                                           {"the slayout", "this layout"},
                                           {"slayout", "layout"},
                                           {"i term", "iTerm"},
                                           {"said", "Zed"},
                                           {"zedd", "Zed"}};
    EXPECT_EQ(made.corrections(), expected);
}

// Installed names are cleaned, helpers and dotted names skipped, short names dropped, and
// the earliest spelling of a name wins.
TEST(VoiceVocabulary, TermsAreGatheredCleanedAndDeduplicated) {
    const VoiceVocabulary made =
        vocabulary({"mail", "Go"}, {"Mail", "VS 1", "Safari"},
                   {"Zotero (Beta)", "Editor (Beta)", "Zotero Helper", ".Hidden", "Photo Booth",
                    "Libraries", "Zo\u200dom\u200e", "Editor"});
    // The workspace "mail" comes before the app "Mail" and wins. It is kept although the small
    // list holds it, whereas the installed Editor and Photo Booth are dropped as ordinary. Zoom
    // appears once its invisible characters are removed.
    EXPECT_EQ(made.terms(), withFixedTerms({"mail", "Safari", "Zotero", "Zoom"}));
}

TEST(VoiceVocabulary, TheStateGivesWordsWorkspacesAppsThenPins) {
    OrvaneState state = testing::voiceDesktop();
    // Dev is also a workspace, so it has to appear once, at the front, and not again between Main
    // and Comms.
    state.setVoiceWords({VoiceWord{"Dev", {"deaf"}}});
    const VoiceVocabulary made(state, {"Zotero"}, ordinary);
    EXPECT_EQ(made.terms(), withFixedTerms({"Dev", "Main", "Comms", "Google Chrome", "Mail",
                                            "Safari", "Visual Studio Code", "Slack", "Zotero"}));
    EXPECT_EQ(made.corrections().back(), (Correction{"deaf", "Dev"}));
}

TEST(VoiceVocabulary, CanonicalizingRepairsWholeWordsOnly) {
    // The first term holds characters with a meaning in regular expressions and their
    // replacements, and it must be inserted literally.
    const VoiceVocabulary made =
        vocabulary({}, {}, {}, {VoiceWord{"C$1\\d", {"see dollar"}}, VoiceWord{"Zed", {"said"}}});
    // Spaces and hyphens between the parts of a spelling are interchangeable, and case is ignored.
    // A letter directly before or after, as in "xi term" and "i terms", prevents the repair, while
    // punctuation after the word stays.
    struct Case {
        std::string heard;
        std::string repaired;
    } cases[] = {
        {"open i term window", "open iTerm window"},
        {"open I-Term window", "open iTerm window"},
        {"i   term", "iTerm"},
        {"i - term", "iTerm"},
        {"xi term", "xi term"},
        {"i terms", "i terms"},
        {"interim window", "iTerm window"},
        {"save the slayout", "save this layout"},
        {"Said it, SAID.", "Zed it, Zed."},
        {"see dollar", "C$1\\d"},
    };
    for (const auto& c : cases) EXPECT_EQ(made.canonicalizing(c.heard), c.repaired) << c.heard;
}

TEST(VoiceVocabulary, SpokenForms) {
    // A break is heard where a capital follows a small letter or a digit. VSCode has no such
    // place, and Mission Control already has a space at its break, so neither needs a second form.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"iTerm", "i term"},         {"FaceTime", "face time"},
        {"1Password", "1 password"}, {"Mission Control", std::nullopt},
        {"VSCode", std::nullopt},    {"", std::nullopt},
    };
    for (const auto& [term, spoken] : cases)
        EXPECT_EQ(VoiceVocabulary::spokenForm(term), spoken) << term;
}

TEST(VoiceVocabulary, DistinctiveNames) {
    // A name is distinctive once one of its words is not ordinary: the 2 is enough for "Calendar
    // 2". Endings are undone before the lookup, so "Browsing" is found as "browse", but "Ties"
    // leads to no listed word. A name without letters never counts.
    const std::pair<std::string, bool> cases[] = {
        {"Photo Booth", false}, {"Libraries", false}, {"Notes", false},
        {"Browsing", false},    {"Ties", true},       {"Zotero", true},
        {"Calendar 2", true},   {"FaceTime", true},   {"---", false},
    };
    for (const auto& [name, distinctive] : cases)
        EXPECT_EQ(VoiceVocabulary::isDistinctive(name, ordinary), distinctive) << name;
    // Without a word list every name with letters counts.
    EXPECT_TRUE(VoiceVocabulary::isDistinctive("Photo Booth", nothingOrdinary));
}

}  // namespace
}  // namespace orvane
