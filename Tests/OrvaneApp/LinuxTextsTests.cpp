// Every text a user reads that named the other platform's programs, settings or keys, in the
// words that are true on this one.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AITools/AIToolCatalog.h"
#include "Chrome/AwayPlaceholderText.h"
#include "Daemon/CheckpointRecovery.h"
#include "Daemon/ParakeetDescription.h"
#include "Daemon/PausedMenu.h"
#include "Gestures/MultitouchGestureMonitor.h"
#include "Input/KeyboardBindings.h"
#include "Input/ShortcutLabels.h"
#include "MenuView.h"
#include "Menus/StatusMenuText.h"
#include "Settings/DisplaySettingsText.h"
#include "Settings/FloatingAppsSettingsText.h"
#include "Settings/GestureSettingsText.h"
#include "Settings/ShortcutRows.h"
#include "Settings/Store/SystemGestureSettings.h"
#include "Settings/VoiceSettingsText.h"
#include "Voice/VoiceController.h"
#include "Voice/VoiceExecutor.h"
#include "Voice/VoiceTranscriber.h"

namespace orvane {
namespace {

using Status = ParakeetEngine::Status;

// Looks the tool up by name and turns a null answer into "no tool <name>". A renamed or removed
// tool then fails its row with a readable mismatch, where reading the description through the null
// pointer would crash the whole test.
std::string toolDescription(const char* name) {
    const AITool* tool = AIToolCatalog::tool(name);
    return tool ? tool->description : "no tool " + std::string(name);
}

// Takes just the subtitle of the placeholder made for a window in the given state. The application
// name and title are both filled in, so the text is made from a complete-looking record; neither
// appears in the subtitle expected below.
std::string placeholder(AwayPlaceholder::Reason reason) {
    WindowRecord window;
    window.appName = "Files";
    window.title = "Files";
    return AwayPlaceholderText::make(window, reason).subtitle;
}

// The phase is optional, so a status that has nothing to show becomes "none" and fails as a plain
// text mismatch. The recogniser matters as much as the status: the same failure reads "Using
// pocketsphinx" when there is a fallback, and asks the user to choose pocketsphinx when Parakeet
// is the only one.
std::string phase(const Status& status, VoiceRecognizer current) {
    auto shown = VoiceController::parakeetPhase(status, current);
    return shown ? shown->text : "none";
}

std::string menuKey(const char* key, std::uint64_t mask) {
    platform::MenuItem item;
    item.keyEquivalent = key;
    item.keyEquivalentModifierMask = mask;
    return ui::MenuView::keyEquivalentText(item);
}

// One table holds every row, so adding a text means adding a line. Some rows differ only in one
// input: the two notInstalled rows have the same status, and the callback that returns true is
// what changes "no Parakeet model is installed" into "loads when first used".
TEST(LinuxTexts, EveryTextSaysWhatIsTrueOnThisPlatform) {
    namespace Flag = platform::ModifierFlag;
    struct Case {
        // Names the row in a failure message, as the two texts alone may not tell which page they
        // belong to.
        const char* where;
        // A callable, not a finished string, so each text is produced inside the loop next to its
        // own expectation and not while the table is being built.
        std::function<std::string()> text;
        std::string expected;
    };
    // The shortcut rows show how the modifier mask is read. Mask 1 gives Alt and mask 3 gives
    // Ctrl+Alt, so 2 is Ctrl; 15 sets all four and fixes the printed order as Ctrl, Alt, Shift,
    // Super, with the key last. The first number is a key code, not a character: 126 prints as Up
    // and 13 as W.
    const std::vector<Case> cases{
        // The Voice page and the voice panel.
        {"voice caption", [] { return VoiceSettingsText::caption; },
         "Hold the key, say what you want, let go. Double-tap it for the command palette; Esc "
         "cancels. Speech stays on this computer."},
        {"built-in recogniser",
         [] { return VoiceSettingsText::recognizerTitle(VoiceRecognizer::apple); },
         "pocketsphinx (built in)"},
        {"built-in detail",
         [] { return VoiceSettingsText::recognitionDetail(VoiceRecognizer::apple, "x"); },
         "On this computer, for the command grammar. Parakeet is not available here."},
        {"Parakeet detail",
         [] { return VoiceSettingsText::recognitionDetail(VoiceRecognizer::parakeet, "S"); },
         "pocketsphinx live preview and fallback. S"},
        {"Parakeet only detail",
         [] { return VoiceSettingsText::recognitionDetail(VoiceRecognizer::parakeetOnly, "S"); },
         "On release, without pocketsphinx. S"},
        {"talk key", [] { return VoiceSettingsText::talkKeyTitle(VoiceTrigger::rightCommand); },
         "Hold Right Super"},
        {"talk keys",
         [] {
             // Two key names share one row. Turning each label into a std::string lets them be
             // joined with +, and a mistake in either one fails the row.
             return std::string(label(VoiceTrigger::rightOption)) + ", " +
                    std::string(label(VoiceTrigger::rightControl));
         },
         "Right Alt, Right Ctrl"},
        {"Parakeet missing", [] { return parakeetDescription(Status::notInstalled(), {}); },
         "Not on this computer: no Parakeet model is installed."},
        {"Parakeet on disk",
         [] { return parakeetDescription(Status::notInstalled(), [] { return true; }); },
         "On this computer, loads when first used."},
        {"Parakeet ready", [] { return parakeetDescription(Status::ready(), {}); },
         "Ready, on this computer."},
        {"Parakeet failed", [] { return phase(Status::failed("x"), VoiceRecognizer::parakeet); },
         "Parakeet unavailable. Using pocketsphinx."},
        {"Parakeet only failed",
         [] { return phase(Status::failed("x"), VoiceRecognizer::parakeetOnly); },
         "Parakeet unavailable. Choose pocketsphinx in Voice settings."},
        {"no microphone",
         [] {
             // Copied into a std::string, the type the table's callable has to return. A missing
             // microphone points the user to the sound settings, unlike the refused one below,
             // which points to the audio group.
             return std::string(
                 VoiceTranscriber::description(VoiceTranscriber::StartError::noMicrophone));
         },
         "No microphone: choose an input in your desktop\u2019s sound settings or alsamixer"},
        {"microphone refused",
         [] {
             return std::string(
                 VoiceTranscriber::description(VoiceTranscriber::StartError::microphoneDenied));
         },
         "Tindra cannot open the microphone: your user may need to be in the audio group"},
        {"older system", [] { return VoiceExecutor::olderSystem; },
         "Voice commands are not available on this system"},
        // Shortcuts, in menus, settings and the log.
        {"chord", [] { return ShortcutLabels::text(126, 3); }, "Ctrl+Alt+Up"},
        {"workspace chord", [] { return ShortcutLabels::chord(1, "1\u20139"); }, "Alt+1\u20139"},
        {"every modifier", [] { return ShortcutLabels::text(13, 15); }, "Ctrl+Alt+Shift+Super+W"},
        {"menu key", [] { return menuKey("q", Flag::command); }, "Super+Q"},
        {"menu arrow", [] { return menuKey("\uF702", Flag::control | Flag::option); },
         "Ctrl+Alt+Left"},
        {"taken chord",
         [] {
             // The conflict carries the pair 15 and 1, yet the expected message names no
             // combination, so it reads the same for whichever one is taken.
             return KeyboardBindings::Conflict{KeyboardBindings::Conflict::System{{15, 1}}}
                 .errorDescription();
         },
         "Already taken by another program. Choose a different combination."},
        {"also taken", [] { return ShortcutRows::alsoReserved; }, "Also taken by another program"},
        {"check unavailable", [] { return ShortcutRows::checkUnavailable; },
         "The check against other programs is unavailable."},
        {"palette suffix", [] { return StatusMenuText::talkKeySuffix("rightOption"); },
         " (double-tap Right Alt)"},
        // Pausing, recovery, placeholders.
        {"pause item", [] { return StatusMenuText::pauseToolTip; },
         "Save the layout and leave your windows alone until you resume."},
        {"paused item", [] { return PausedMenu::toolTip; }, "Tindra is leaving your windows alone"},
        {"paused panel", [] { return PausedMenu::resumeMessage; },
         "Tindra is leaving your windows alone. Resume to apply your saved layout to the windows "
         "still open."},
        {"checkpoint alert", [] { return CheckpointRecovery::showFolder; },
         "Open the Folder and Quit"},
        {"minimised placeholder", [] { return placeholder(AwayPlaceholder::Reason::minimized); },
         "It's hidden until you show it."},
        // Settings pages.
        {"floating empty", [] { return FloatingAppsSettingsText::emptyDetail; },
         "Settings, Calculator and other quick visits suit floating."},
        {"floating missing app",
         [] {
             // The missing third value is what makes the application count as not on this
             // computer. The detail is optional as well, and "none" stands in for an empty answer
             // so that it shows up as a mismatch.
             return FloatingAppsSettingsText::detail({"a", "A", std::nullopt}).value_or("none");
         },
         "Not on this computer"},
        {"freeze", [] { return DisplaySettingsText::freezeDetail; },
         "Stays exactly as it is while the other displays switch workspace. Unfreeze it, or use "
         "its Freeze switch in the Overview, to see this workspace here."},
        {"gestures title", [] { return GestureSettingsText::confirmTitle; },
         "Let Tindra use four-finger swipes?"},
        {"gestures message", [] { return GestureSettingsText::confirmMessage; },
         "Four-finger swipes on your touchpad will switch workspaces and open the Overview. No "
         "desktop setting is changed and nothing restarts; turn this off to leave the swipes "
         "alone."},
        {"gestures refresh", [] { return SystemGestureSettings::refreshFailureText; },
         "Log out and back in to refresh the desktop\u2019s gestures."},
        {"touchpad log", [] { return MultitouchGestureMonitor::unavailableLine; },
         "Orvane: no touchpad can be read; four-finger gestures disabled"},
        // The assistants' tools.
        {"Overview tool", [] { return toolDescription("toggle_overview"); },
         "Open or close the Overview (every workspace at a glance)."},
        {"restore tool", [] { return toolDescription("restore_minimized"); },
         "Bring a minimized tab back into its container."},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports every wrong text with its
    // row's name.
    for (const Case& c : cases) EXPECT_EQ(c.text(), c.expected) << c.where;
}

}  // namespace
}  // namespace orvane
