/*
 * Checks how a saved setting string turns back into a voice trigger or recognizer: a known raw
 * value gives its own choice again, and other input falls to a default, which is fixed for the
 * trigger but depends on a flag for the recognizer.
 */
#include <gtest/gtest.h>

#include "Voice/VoiceRecognizer.h"
#include "Voice/VoiceTrigger.h"

namespace orvane {
namespace {

TEST(VoiceChoiceTest, StoredTriggersReadBackAndAnythingElseIsTheRightCommandKey) {
    for (auto trigger : allVoiceTriggers) EXPECT_EQ(storedVoiceTrigger(rawValue(trigger)), trigger);
    // The match is exact: "Off" is the label of a trigger, not its stored value, so it falls back
    // just like a missing or empty string.
    for (auto raw :
         {std::optional<std::string_view>{}, std::optional<std::string_view>{""},
          std::optional<std::string_view>{"Off"}, std::optional<std::string_view>{"rightcommand"}})
        EXPECT_EQ(storedVoiceTrigger(raw), VoiceTrigger::rightCommand);
    EXPECT_EQ(label(VoiceTrigger::rightOption), "Right Alt");
    EXPECT_EQ(label(VoiceTrigger::off), "Off");
}

TEST(VoiceChoiceTest, AnUnstoredRecognizerDependsOnTheModelsOnDisk) {
    for (auto recognizer : allVoiceRecognizers) {
        EXPECT_EQ(storedVoiceRecognizer(rawValue(recognizer), false), recognizer);
        EXPECT_EQ(storedVoiceRecognizer(rawValue(recognizer), true), recognizer);
    }
    EXPECT_EQ(storedVoiceRecognizer(std::nullopt, true), VoiceRecognizer::parakeet);
    EXPECT_EQ(storedVoiceRecognizer(std::nullopt, false), VoiceRecognizer::apple);
    // A value in the wrong case counts as unstored, so the flag decides here as well.
    EXPECT_EQ(storedVoiceRecognizer("Parakeet", false), VoiceRecognizer::apple);
}

}  // namespace
}  // namespace orvane
