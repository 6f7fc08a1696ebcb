/*
 * Pins the exact wording and limits of the texts for saved layouts: history names, shortened
 * lists, the restore confirmation, the accessory size and layout names. The time, locale and zone
 * are passed in, so the expected strings do not depend on the machine's settings. The shared time
 * counts seconds from the start of 2001, not from 1970. The confirmation is built from a preview
 * filled in by hand, and the check for whether a restore is possible reads the same preview.
 */
#include <gtest/gtest.h>

#include "History/LayoutMenuText.h"
#include "Support/UnicodeText.h"

namespace orvane {
namespace {

/// 2026-12-19 17:04:00 UTC.
constexpr Date evening{819392640};
const LocalDates utcGB{"en_GB", "UTC"};

// An entry from the same day as the given time shows only its clock time; another day adds day and
// month. The hyphens of the reason become spaces. A name without a reason, with month 13 or with a
// word for its date comes back unchanged.
TEST(LayoutMenuText, HistoryNamesReadAsTheirTimeAndReason) {
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"20261219-083005-120-before-display-change", "Back to 08:30 \u00B7 before display change"},
        {"20260102-083005-120-before-display-change",
         "Back to 2 Jan 08:30 \u00B7 before display change"},
        {"20261219-083005-120", "20261219-083005-120"},
        {"20261319-083005-120-before-tidy", "20261319-083005-120-before-tidy"},
        {"yesterday-083005-120-before-tidy", "yesterday-083005-120-before-tidy"},
        {"20261219-083005-120-before-tidy", "Back to 08:30 \u00B7 before tidy"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LayoutMenuText::readableHistoryName(c.name, evening, utcGB), c.expected)
            << c.name;
}

TEST(LayoutMenuText, TheDayIsTheUsersOwn) {
    // 23:30 UTC on the 18th is already the 19th in Berlin, so it is today there.
    const LocalDates berlin{"en_GB", "Europe/Berlin"};
    // The stamp in the name is read as UTC. Berlin is an hour ahead in December, so 23:30 becomes
    // 00:30 on the 19th, the same day as the given time there, and the date is dropped.
    EXPECT_EQ(
        LayoutMenuText::readableHistoryName("20261218-233000-000-before-tidy", evening, berlin),
        "Back to 00:30 \u00B7 before tidy");
    EXPECT_EQ(
        LayoutMenuText::readableHistoryName("20261218-233000-000-before-tidy", evening, utcGB),
        "Back to 18 Dec 23:30 \u00B7 before tidy");
}

TEST(LayoutMenuText, SummariesNameThreeAndCountTheRest) {
    const std::string long29 = "abcdefghijklmnopqrstuvwxyz012";
    EXPECT_EQ(LayoutMenuText::summary({}), "");
    EXPECT_EQ(LayoutMenuText::summary({"Mail", "Notes", "Xcode"}), "Mail, Notes, Xcode");
    EXPECT_EQ(LayoutMenuText::summary({"a", "b", "c", "d"}), "a, b, c and 1 more");
    EXPECT_EQ(LayoutMenuText::summary({"a", "b", "c", "d", "e"}), "a, b, c and 2 more");
    // Only the last of the 29 characters is lost, and no ellipsis marks the cut.
    EXPECT_EQ(LayoutMenuText::summary({long29}), long29.substr(0, 28));
    // Thirty characters of two and four bytes, and one of a letter with a combining mark.
    std::string wide;
    // Each round adds 2 + 4 bytes. A cut after 28 bytes would fall inside the fifth emoji, which
    // spans bytes 26 to 30, and leave invalid UTF-8.
    for (int i = 0; i < 15; ++i) wide += "\u00E9\U0001F600";
    const std::string cut = LayoutMenuText::summary({wide});
    EXPECT_TRUE(UnicodeText::isValidUTF8(cut));
    EXPECT_EQ(UnicodeText::characters(cut).size(), 28u);
    std::string marked;
    // A letter and its mark are one character of 1 + 2 bytes, so 28 characters are 84 bytes.
    // Counting scalars instead would keep only 14 letters.
    for (int i = 0; i < 29; ++i) marked += "e\u0301";
    EXPECT_EQ(LayoutMenuText::summary({marked}), marked.substr(0, 28 * 3));
}

TEST(LayoutMenuText, TheConfirmationSaysWhatIsMissingAndWhetherItCanRestore) {
    LayoutHistoryPreview preview;
    // A default preview has no display, and without one a restore is refused.
    preview.current.displays.push_back(DisplayInfo{"A", "Main", {0, 0, 100, 100}, {}, true});
    preview.matchingWorkspaceCount = 2;
    preview.matchingWindowCount = 5;
    const std::string head =
        "Matching workspaces: 2 \u00B7 Open saved documents: 5\nRestore workspace names, window "
        "assignments and layouts on today\u2019s displays. No apps will launch. Undo via Layouts "
        "\u2192 Undo Layout Change \u2192 before restore.";
    EXPECT_TRUE(LayoutMenuText::canRestore(preview));
    EXPECT_EQ(LayoutMenuText::confirmationText(preview), head);

    LayoutHistoryPreview warned = preview;
    // The number in brackets is this count, while the names come from the app list, shortened to
    // three.
    warned.missingCount = 4;
    warned.missingApps = {"Mail", "Notes", "Xcode", "Music"};
    warned.pinConflicts = {"Slack"};
    warned.offlineDisplays = {"Studio Display"};
    EXPECT_EQ(LayoutMenuText::confirmationText(warned),
              head +
                  "\nNot open (4): Mail, Notes, Xcode and 1 more.\nMoves away from pinned "
                  "workspaces: Slack. Pins won\u2019t change.\nDisconnected: Studio Display. "
                  "Check After restore for placement.");

    const std::string connect =
        "\nConnect a display and choose an entry with a matching workspace.";
    LayoutHistoryPreview noDisplay = preview;
    noDisplay.current.displays.clear();
    LayoutHistoryPreview noWorkspace = preview;
    noWorkspace.matchingWorkspaceCount = 0;
    // Has both problems, no display and a reused ID. The text expected below mentions only the
    // reused ID, so that message takes the place of the advice to connect a display.
    LayoutHistoryPreview reused = noDisplay;
    reused.reusedCount = 1;
    for (const auto* refused : {&noDisplay, &noWorkspace, &reused})
        EXPECT_FALSE(LayoutMenuText::canRestore(*refused));
    EXPECT_EQ(LayoutMenuText::confirmationText(noDisplay), head + connect);
    // Swaps the leading count for 0 and keeps the rest of the text.
    EXPECT_EQ(LayoutMenuText::confirmationText(noWorkspace),
              "Matching workspaces: 0" + head.substr(std::string("Matching workspaces: 2").size()) +
                  connect);
    EXPECT_EQ(LayoutMenuText::confirmationText(reused),
              head + "\nA different window now uses a saved ID. Choose a more recent entry.");
}

// An unknown screen gets the largest size. At 800 x 600 the result is 190 narrower and 340 lower
// than the screen. Taking the same from 400 x 300 would give 210 x -40, so the lower bounds of 300
// x 120 apply.
TEST(LayoutMenuText, TheAccessoryFollowsTheScreenWithinItsBounds) {
    using Size = LayoutMenuText::Size;
    EXPECT_EQ(LayoutMenuText::accessorySize(std::nullopt), (Size{660, 390}));
    EXPECT_EQ(LayoutMenuText::accessorySize(Size{1920, 1050}), (Size{660, 390}));
    EXPECT_EQ(LayoutMenuText::accessorySize(Size{800, 600}), (Size{610, 260}));
    EXPECT_EQ(LayoutMenuText::accessorySize(Size{400, 300}), (Size{300, 120}));
}

TEST(LayoutMenuText, LayoutNamesAndAutomaticSaves) {
    EXPECT_EQ(LayoutMenuText::proposedLayoutName(evening, utcGB), "Layout 19 Dec 2026, 17:04");
    EXPECT_EQ(LayoutMenuText::automaticSaveTitle("Autosave", evening, utcGB),
              "Autosave \u2014 19/12/2026, 17:04");
    // Without a date there is no dash or time, and the leading "Autosave - " is dropped as well.
    EXPECT_EQ(
        LayoutMenuText::automaticSaveTitle("Autosave - Previous Session", std::nullopt, utcGB),
        "Previous Session");
    // The file is picked by the trimmed name, so padding does not get round the check.
    for (const char* name : {"autosave", "AUTOSAVE", "autosave - previous session", " Autosave",
                             "Autosave ", "  Autosave - Previous Session "})
        EXPECT_TRUE(LayoutMenuText::isReservedName(name)) << name;
    // The whole name has to match, so a name that merely begins with a reserved one stays
    // available.
    EXPECT_FALSE(LayoutMenuText::isReservedName("Autosave 2"));
}

}  // namespace
}  // namespace orvane
