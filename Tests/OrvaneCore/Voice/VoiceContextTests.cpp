/*
 * Builds small desktops and checks what the voice context draws from them: the distinct apps that
 * have document windows, and the prompt text that lists those apps after the workspaces and the
 * active one.
 */
#include <gtest/gtest.h>

#include "OrvaneCore/Voice/VoiceDesktop.h"
#include "Voice/VoiceContext.h"

namespace orvane {
namespace {

using testing::appWindow;
using testing::StateBuilder;
using testing::voiceWorkspaces;

TEST(VoiceContext, ThePromptBlockNamesWorkspacesAndDocumentApps) {
    StateBuilder builder = voiceWorkspaces();
    appWindow(builder, 1, "1", "Safari");
    appWindow(builder, 2, "2", "Mail");
    appWindow(builder, 3, "3", "Mail");
    OrvaneState state = builder.build();
    // Apps go by name, not by window number, so Mail comes before Safari, and its two windows list
    // it once.
    EXPECT_EQ(VoiceContext(state).promptBlock(),
              "Workspaces: Main, Dev, Comms (active: Main).\nOpen apps: Mail, Safari.");
}

// Upper case sorts first; transient and unclassified windows do not count; an equivalent
// decomposed spelling is the same app.
TEST(VoiceContext, OpenAppsAreDistinctDocumentAppsInPlainOrder) {
    StateBuilder builder = voiceWorkspaces();
    appWindow(builder, 1, "1", "iTerm");
    appWindow(builder, 2, "2", "Zoom");
    appWindow(builder, 3, "3", "Caf\u00e9");
    appWindow(builder, 4, "1", "Cafe\u0301");
    appWindow(builder, 5, "1", "Dialog");
    appWindow(builder, 6, "1", "Pending");
    OrvaneState state = builder.build();
    // Windows 5 and 6 lose their apps from the list, while the minimised window 2 still counts, so
    // Zoom stays.
    state.windows.at(5).kind = WindowKind::transient;
    state.windows.at(6).kind = std::nullopt;
    state.windows.at(2).setMinimized(true);
    const VoiceContext context(state);
    ASSERT_EQ(context.openApps.size(), 3u);
    // Either spelling may be the one that was kept, so the name is composed before it is compared.
    EXPECT_EQ(UnicodeText::composed(context.openApps[0]), "Caf\u00e9");
    EXPECT_EQ(context.openApps[1], "Zoom");
    EXPECT_EQ(context.openApps[2], "iTerm");
}

TEST(VoiceContext, AnEmptyDesktopKeepsItsPunctuation) {
    OrvaneState state;
    // No workspace has this ID, so the ID itself stands where the name would be.
    state.activeWorkspaceID = "7";
    EXPECT_EQ(VoiceContext(state).promptBlock(), "Workspaces:  (active: 7).\nOpen apps: .");
}

}  // namespace
}  // namespace orvane
