/*
 * Holds the language built for the recogniser and the grammar that reads its text to one another.
 * Sample sentences made from an app and a workspace name must parse against the shared test
 * desktop. A language made from a list of names must then keep its slots, its word list and its
 * loop words consistent. The heard function is the filter between a raw hypothesis and the text
 * that is passed on: it gives the tidied command, or an empty string.
 */
#include "Voice/VoiceCommandLanguage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "OrvaneCore/Voice/VoiceDesktop.h"
#include "Voice/VoiceGrammar.h"

namespace orvane {
namespace {

using Action = VoicePlan::Action;

// Every shape the language offers is a sentence the grammar turns into its plan, so the
// recogniser never hears a command the grammar would then refuse.
TEST(VoiceCommandLanguageTests, EverySampleSentenceIsAPlanOfTheGrammar) {
    const auto state = testing::voiceDesktop();
    const auto sentences = VoiceCommandLanguage::sampleSentences("mail", "dev");
    // Without a floor, a short or empty list would let the loop below pass while checking next to
    // nothing.
    ASSERT_GT(sentences.size(), 60u);
    for (const auto& sentence : sentences)
        EXPECT_TRUE(VoiceGrammar::plan(sentence, state, {})) << sentence;

    struct Case {
        const char* said;
        Action action;
        std::optional<std::string> workspace;
        std::optional<std::string> app;
    };
    for (const auto& c : std::vector<Case>{
             {"please hey orvane switch to dev now please", Action::switchWorkspace, "dev", {}},
             {"always open mail on the workspace dev", Action::pinApp, "dev", "mail"},
             {"open mail centered", Action::openCentred, {}, "mail"},
             {"make mail floating", Action::floatApp, {}, "mail"},
             {"don't float mail", Action::unfloatApp, {}, "mail"},
         }) {
        auto plan = VoiceGrammar::plan(c.said, state, {});
        ASSERT_TRUE(plan) << c.said;
        EXPECT_EQ(plan->action, c.action) << c.said;
        // A row that leaves the workspace or app unset checks only the action; it does not claim
        // that the plan has none.
        if (c.workspace) {
            EXPECT_EQ(VoicePlan::normalized(plan->workspace.value_or("")), *c.workspace) << c.said;
        }
        if (c.app) {
            EXPECT_EQ(VoicePlan::normalized(plan->app.value_or("")), *c.app) << c.said;
        }
    }
}

TEST(VoiceCommandLanguageTests, NamesFillTheSlotsAndTheLoopHoldsNoWordOfTheGrammar) {
    const auto language =
        VoiceCommandLanguage::make({"Visual Studio Code", "iTerm", "Dev", "C++!"});
    // Names are lowercased and lose their punctuation, so "C++!" becomes c, and iTerm is offered
    // both whole and split at its capital as "i term".
    EXPECT_NE(language.grammar.find("<name> = visual studio code | iterm | i term | dev | c;"),
              std::string::npos)
        << language.grammar;
    EXPECT_NE(language.grammar.find("public <sentence> = <command> | <garbage>;"),
              std::string::npos);
    // These are words of commands or of the names passed in, "term" being the split half of iTerm.
    // In the loop they would make heard throw away a valid command.
    for (const auto& word : {"the", "up", "me", "on", "one", "windows", "dev", "term"}) {
        EXPECT_FALSE(language.garbage.count(word)) << word;
        EXPECT_TRUE(std::binary_search(language.words.begin(), language.words.end(), word)) << word;
    }
    EXPECT_TRUE(language.garbage.count("what"));
    // The binary searches above are only meaningful on a sorted list.
    EXPECT_TRUE(std::is_sorted(language.words.begin(), language.words.end()));

    EXPECT_EQ(VoiceCommandLanguage::heard(" switch to  dev ", language), "switch to dev");
    // A loop word anywhere makes it nothing: before a command it may be the command's own
    // first word heard wrong ("never float dev").
    for (const auto* hypothesis :
         {"what switch to dev", "switch to dev what time", "so what switch to dev yes",
          "switch what to dev", "no float dev"})
        EXPECT_EQ(VoiceCommandLanguage::heard(hypothesis, language), "") << hypothesis;
    EXPECT_EQ(VoiceCommandLanguage::heard("what time", language), "");
    EXPECT_EQ(VoiceCommandLanguage::heard("", language), "");
}

TEST(VoiceCommandLanguageTests, NoNamesLeaveTheSlotsEmpty) {
    const auto language = VoiceCommandLanguage::make({});
    // In a JSGF grammar <VOID> can never be spoken, so a rule that needs a name cannot match.
    EXPECT_NE(language.grammar.find("<name> = <VOID>;"), std::string::npos);
}

}  // namespace
}  // namespace orvane
