/*
 * Pins the JSON form of the commands: an object whose single known key is the command's name and
 * whose value holds its fields. A written table of names and labels is compared with what a set of
 * sample commands encodes to, and the same samples are read back. Further tables fix which
 * hand-written texts are accepted or refused, and the rest covers error paths, absent fields,
 * equality and numbers that JSON cannot express.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "Codec/JSONCodec.h"
#include "Protocol/OrvaneCommand.h"
#include "TestSupport/SampleCommands.h"

namespace orvane {
namespace {

std::string encoded(const OrvaneCommand& command) {
    auto text = encodeJSON(command);
    // Uses EXPECT because the fatal assertions only work in functions returning void. After a
    // failure the caller gets an empty string and goes on.
    EXPECT_TRUE(text.ok()) << text.error().message;
    return text.ok() ? *text : std::string();
}

// The vocabulary: every case name in order with its payload labels in order.
constexpr const char* vocabulary = R"(ping
getState
switchWorkspace target
createWorkspace name
renameWorkspace target newName
deleteWorkspace target
moveWindow windowID workspaceTarget
pinWindow windowID pinned
pinDisplay displayUUID pinned
setDisplayMode displayUUID mode
tileWindow windowID targetWindowID axis
tabWindow windowID targetWindowID
selectTab paneID index
cycleTab paneID delta
reorderTab paneID fromIndex toIndex
moveTabToPane windowID targetPaneID insertIndex
moveTabToDisplay windowID displayUUID
splitPaneWithWindow windowID targetPaneID edge
closeTab windowID
resizePane splitID ratio
toggleZoomPane displayUUID paneID
toggleCenterPane displayUUID paneID size
resizeCenteredPane displayUUID width height
handleNativeWindowResize windowID newFrame
retileActiveDisplay
tidyAllDisplays
saveWorkspace name launchMissingApps
loadWorkspace name
listSavedWorkspaces
listLayoutHistory
restoreLayoutHistory entry
snapshotLayoutHistory reason
syncLiveSnapshot displays windows
beginTopologyChange
completeTopologyChange displays
observeWindowSize windowID requested actual
restoreMinimized windowID
focusChanged windowID
audit
swipeWorkspace forward tracked
toggleOverview
focusWindow windowID
captureScreenshot path
previewTabDrop sourcePaneID x y
pinApp bundleID appName workspaceTarget moveOpenWindows
unpinApp bundleID
setAppFloating bundleID appName floating
setWindowFloating windowID floating displayUUID
setFloatingPutAway putAway
moveFloatingContainer displayUUID
expectCentring bundleID
cancelExpectedCentring bundleID
openCentred name
floatApp name floating
showAppPins
showSettings
arrange _0
openItem _0
applyArrangement _0
voiceText text dryRun
voiceUndo
setVoiceWord text heardAs
removeVoiceWord text
showVoiceWords
launchApp name
showPalette query
showAddTab targetWindowID
expectTab bundleID targetWindowID
cancelExpectedTab bundleID
simulateFourFingerTap
dumpSwipePreviews directory
recordScreen directory display seconds
voiceRecord
voiceBench directory names
)";

/// "name label label ..." with the labels sorted (member order carries no meaning).
std::string sortedLine(std::string name, std::vector<std::string> labels) {
    // The labels are a copy, so the caller's list keeps its order. The name stays in front:
    // "renameWorkspace target newName" becomes "renameWorkspace newName target".
    std::sort(labels.begin(), labels.end());
    for (const auto& label : labels) name += " " + label;
    return name;
}

// A new command needs a row in the table and a sample at the same position, since the two lists
// are compared in order. The sample must have all its optional fields set: an absent one is not
// written, and its label would then be missing from the line.
TEST(OrvaneCommandJSON, EveryCaseWritesItsNameAndLabels) {
    std::vector<std::string> expected;
    std::istringstream table(vocabulary);
    // The table ends with a newline, after which getline stops, so no empty row is added.
    for (std::string line; std::getline(table, line);) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        std::vector<std::string> labels;
        for (std::string label; words >> label;) labels.push_back(label);
        expected.push_back(sortedLine(name, labels));
    }
    std::vector<std::string> written;
    for (const auto& command : testing::sampleCommands()) {
        auto document = JSONDocument::parse(encoded(command));
        ASSERT_TRUE(document.ok());
        auto members = document->root().members();
        // The one member is the command itself; its name is the key and its fields are the members
        // of the value.
        ASSERT_EQ(members.size(), 1u);
        std::vector<std::string> labels;
        for (const auto& [label, value] : members[0].second.members()) labels.emplace_back(label);
        written.push_back(sortedLine(std::string(members[0].first), labels));
    }
    EXPECT_EQ(written, expected);
}

TEST(OrvaneCommandJSON, EveryCaseReadsBackEqual) {
    // The samples must not contain NaN, because such a command does not even equal itself.
    for (const auto& command : testing::sampleCommands()) {
        std::string text = encoded(command);
        auto decoded = decodeJSON<OrvaneCommand>(text);
        ASSERT_TRUE(decoded.ok()) << text << ": " << decoded.error().description();
        EXPECT_EQ(*decoded, command) << text;
        EXPECT_EQ(caseName(*decoded), caseName(command));
    }
}

TEST(OrvaneCommandJSON, ReadsTheseTexts) {
    using namespace commands;
    struct Case {
        const char* text;
        OrvaneCommand expected;
    };
    // Unknown keys are skipped, both among the fields and beside the command name, so "reload"
    // does not disturb "ping". Numbers go by value, not spelling: 42.0 is a valid window ID and 1
    // a valid ratio. 4294967295 is the largest ID that fits in 32 bits. An empty list of names is
    // kept apart from a missing one.
    const Case cases[] = {
        {R"({"ping":{}})", Ping{}},
        {R"({"ping":{"anything":1}})", Ping{}},
        {R"({"ping":{},"reload":{}})", Ping{}},
        {R"({"moveTabToPane":{"windowID":12,"targetPaneID":"A"}})",
         MoveTabToPane{12, "A", std::nullopt}},
        {R"({"moveTabToPane":{"windowID":12,"targetPaneID":"A","insertIndex":null}})",
         MoveTabToPane{12, "A", std::nullopt}},
        {R"({"switchWorkspace":{"target":"Dev","extra":true}})", SwitchWorkspace{"Dev"}},
        {R"({"resizePane":{"splitID":"S","ratio":1}})", ResizePane{"S", 1.0}},
        {R"({"closeTab":{"windowID":4294967295}})", CloseTab{4294967295u}},
        {R"({"closeTab":{"windowID":42.0}})", CloseTab{42}},
        {R"({"selectTab":{"paneID":"","index":-3}})", SelectTab{"", -3}},
        {R"({"voiceBench":{}})", VoiceBench{}},
        {R"({"voiceBench":{"names":[]}})", VoiceBench{std::nullopt, std::vector<std::string>{}}},
        {R"({"setDisplayMode":{"displayUUID":"D","mode":"floating"}})",
         SetDisplayMode{"D", DisplayMode::floating}},
        {R"({"openItem":{"_0":{"window":7}}})", OpenItem{ArrangeItem{ArrangeItem::Window{7}}}},
    };
    for (const auto& [text, expected] : cases) {
        auto decoded = decodeJSON<OrvaneCommand>(text);
        ASSERT_TRUE(decoded.ok()) << text << ": " << decoded.error().description();
        EXPECT_EQ(*decoded, expected) << text;
    }
}

TEST(OrvaneCommandJSON, RejectsTheseTexts) {
    // Expected when the number of known command names in the object is not one. "Ping" with a
    // capital is unknown and counts as zero; "ping" together with "getState" counts as two.
    const char* const keyCount = "Invalid number of keys found, expected one.";
    struct Case {
        const char* text;
        const char* message;  // nullptr: any failure
    };
    // The window IDs fail for different reasons: below zero, one past the 32-bit range, not whole,
    // and a string. Likewise 1 is no boolean, "Tiled" differs from a mode name by its capital, and
    // one wrong element spoils a whole list.
    const Case cases[] = {
        {R"({"Ping":{}})", keyCount},
        {R"({})", keyCount},
        {R"({"ping":{},"getState":{}})", keyCount},
        {R"({"ping":null})", nullptr},
        {R"({"ping":[]})", nullptr},
        {R"({"ping":true})", nullptr},
        {R"("ping")", nullptr},
        {R"({"switchWorkspace":{}})", nullptr},
        {R"({"switchWorkspace":{"target":null}})", nullptr},
        {R"({"closeTab":{"windowID":-1}})", nullptr},
        {R"({"closeTab":{"windowID":4294967296}})", nullptr},
        {R"({"closeTab":{"windowID":12.5}})", nullptr},
        {R"({"closeTab":{"windowID":"12"}})", nullptr},
        {R"({"pinWindow":{"windowID":1,"pinned":1}})", nullptr},
        {R"({"setDisplayMode":{"displayUUID":"D","mode":"Tiled"}})", nullptr},
        {R"({"arrange":{"layout":{"tabs":[]}}})", nullptr},
        {R"({"setVoiceWord":{"text":"a","heardAs":["b",2]}})", nullptr},
    };
    for (const auto& [text, message] : cases) {
        auto decoded = decodeJSON<OrvaneCommand>(text);
        // Fatal, since the lines below read the error, which only exists after a failure.
        ASSERT_FALSE(decoded.ok()) << text;
        if (message) {
            EXPECT_EQ(decoded.error().message, message) << text;
        }
    }
}

TEST(OrvaneCommandJSON, FailuresNameThePathOfTheBadValue) {
    auto decoded =
        decodeJSON<OrvaneCommand>(R"({"syncLiveSnapshot":{"displays":[],"windows":[{"id":-1}]}})");
    ASSERT_FALSE(decoded.ok());
    // Only the start is compared, because the path may continue to a field inside the window. The
    // empty display list is valid, so the failure has to come from the first window.
    EXPECT_TRUE(decoded.error().path.starts_with("syncLiveSnapshot.windows[0]"))
        << decoded.error().path;
}

TEST(OrvaneCommandJSON, AbsentOptionalsAreLeftOutAndDifferFromPresentOnes) {
    using commands::MoveTabToPane;
    EXPECT_EQ(encoded(MoveTabToPane{12, "A", std::nullopt}),
              R"({"moveTabToPane":{"windowID":12,"targetPaneID":"A"}})");
    // Zero is a real insert position and not the same as none given. The extra parentheses keep
    // the macro from splitting its arguments at the commas inside the braces.
    EXPECT_NE((OrvaneCommand{MoveTabToPane{12, "A", std::nullopt}}),
              (OrvaneCommand{MoveTabToPane{12, "A", 0}}));
    EXPECT_NE((OrvaneCommand{commands::VoiceBench{}}),
              (OrvaneCommand{commands::VoiceBench{std::nullopt, std::vector<std::string>{}}}));
}

TEST(OrvaneCommandEquality, DifferentCasesNeverEqualAndNaNIsUnequalToItself) {
    // Both hold the same window ID, so only the kind of command tells them apart.
    EXPECT_NE(OrvaneCommand{commands::FocusWindow{1}}, OrvaneCommand{commands::FocusChanged{1}});
    EXPECT_EQ(OrvaneCommand{commands::Ping{}}, OrvaneCommand{commands::Ping{}});
    OrvaneCommand nan{commands::ResizePane{"S", std::numeric_limits<double>::quiet_NaN()}};
    // Fields compare as ordinary doubles, not by their bytes: NaN differs from itself, and below,
    // negative zero equals zero.
    EXPECT_NE(nan, nan);
    EXPECT_EQ((OrvaneCommand{commands::ResizePane{"S", -0.0}}),
              (OrvaneCommand{commands::ResizePane{"S", 0.0}}));
}

TEST(OrvaneCommandJSON, NonFiniteNumbersFailTheWrite) {
    EXPECT_FALSE(encodeJSON(OrvaneCommand{commands::ResizePane{"S", std::nan("")}}).ok());
    // The first number is valid here, so the failure comes from the infinite one.
    EXPECT_FALSE(encodeJSON(OrvaneCommand{commands::RecordScreen{"d", 0, INFINITY}}).ok());
}

}  // namespace
}  // namespace orvane
