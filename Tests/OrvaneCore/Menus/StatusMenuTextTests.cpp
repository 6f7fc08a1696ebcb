/*
 * Checks the small pieces of text the status menu is built from: the talk key hint, the digit of a
 * workspace and the name for a new one.
 */
#include <gtest/gtest.h>

#include "Menus/StatusMenuText.h"

namespace orvane {
namespace {

TEST(StatusMenuText, TalkKeySuffixOfEachPreference) {
    // Only the exact text "off" removes the hint. Absent, empty, unknown or differently cased
    // values fall back to Right Super.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, " (double-tap Right Super)"},
        {"rightCommand", " (double-tap Right Super)"},
        {"rightOption", " (double-tap Right Alt)"},
        {"rightControl", " (double-tap Right Ctrl)"},
        {"off", ""},
        {"Off", " (double-tap Right Super)"},
        {"leftShift", " (double-tap Right Super)"},
        {"", " (double-tap Right Super)"},
    };
    for (const auto& [raw, suffix] : cases) {
        SCOPED_TRACE(raw.value_or("absent"));
        EXPECT_EQ(StatusMenuText::talkKeySuffix(raw), suffix);
    }
}

TEST(StatusMenuText, OnlyIdentifiersReadingOneToNineHaveADigit) {
    // The whole text must read as a number from 1 to 9, so "03" gives "3" but " 3" and "3a" give
    // nothing.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"1", "1"}, {"3", "3"}, {"9", "9"}, {"03", "3"}, {"0", {}},  {"10", {}},
        {"12", {}}, {"-1", {}}, {"x", {}},  {"", {}},    {"3a", {}}, {" 3", {}},
    };
    for (const auto& [identifier, digit] : cases) {
        SCOPED_TRACE(identifier);
        EXPECT_EQ(StatusMenuText::workspaceDigit(identifier), digit);
    }
}

TEST(StatusMenuText, NewWorkspaceNameCountsTheWorkspacesThere) {
    EXPECT_EQ(StatusMenuText::newWorkspaceName(0), "Workspace 1");
    EXPECT_EQ(StatusMenuText::newWorkspaceName(3), "Workspace 4");
}

}  // namespace
}  // namespace orvane
