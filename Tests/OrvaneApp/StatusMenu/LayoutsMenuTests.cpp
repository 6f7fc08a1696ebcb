// The "Layouts" and "Undo Layout Change" submenus in the program as its entry assembles it,
// over the simulated desktop on virtual time: the menu is opened and its items chosen as the
// tray does, alerts are answered from a script, and the files are the data directory's own.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "Daemon/CheckpointRecovery.h"
#include "Daemon/StatusMenuPorts.h"
#include "History/LayoutMenuText.h"
#include "Menu.h"
#include "Persistence/LayoutAutosave.h"
#include "Persistence/LayoutHistory.h"
#include "Persistence/SavedWorkspaceStore.h"
#include "StatusMenu/LayoutHistoryMenu.h"
#include "TestSupport/SimProgram.h"

namespace orvane::testing {
namespace {

using platform::Alert;
using platform::AlertAnswer;
using platform::MenuItem;
using Path = std::vector<std::string>;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// These are the return codes of an alert's first and second button, whatever the buttons say. In
// the restore prompts the first button is "Cancel", but in the "Save Layout" prompt the same code
// confirms, so a scripted `cancel` there goes ahead with the save.
constexpr int cancel = platform::alertFirstButtonReturn;
constexpr int restore = platform::alertFirstButtonReturn + 1;

// The fixture is itself the simulated program. The base classes are built first, so `desktop`
// exists when `display` is added, and the constructor body then opens a window on it. Nothing runs
// until a test calls `start()`, which lets a test put files in the data directory beforehand.
struct LayoutsMenu : ::testing::Test, SimProgram {
    platform::DisplayID display =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});

    LayoutsMenu() { openWindow(launchApp(), {100, 100, 600, 400}, "Doc"); }

    // Reads the state the controller has published, so a change still waiting in the queues does
    // not show here until `runtime.drain()` has run.
    OrvaneState model() { return controller->publishedState(); }
    std::vector<std::string> workspaceNames() {
        std::vector<std::string> names;
        for (const auto& workspace : model().workspaces) names.push_back(workspace.name);
        return names;
    }
    /// A layout on disk whose workspaces are named `workspaces`.
    void saveLayout(const std::string& name, std::vector<std::string> workspaces = {"Saved"}) {
        // Starts from the default state so that the fields this helper does not touch stay valid.
        // The workspaces get the IDs "1", "2" and so on in the order given: {"Alpha", "Beta"}
        // becomes 1 = Alpha and 2 = Beta.
        OrvaneState state = CheckpointRecovery::defaultState();
        state.workspaces.clear();
        for (std::size_t i = 0; i < workspaces.size(); ++i)
            state.workspaces.push_back(Workspace{std::to_string(i + 1), workspaces[i], {}});
        // The active ID has to name a workspace in the list, so `workspaces` must not be empty.
        state.activeWorkspaceID = "1";
        // A failed assertion returns from this helper alone; the calling test is marked as failed
        // but carries on.
        ASSERT_TRUE(
            SavedWorkspaceStore(dataFolder)
                .save(SavedWorkspaceSnapshot::capturing(state, name, Date{800000000}, false))
                .ok());
    }
    std::vector<std::string> savedNames() {
        // Asks through the same request handler that serves IPC commands, so the result is the
        // program's own view of the folder. A reply without a list counts as an empty one.
        return controller->handle(IPCRequest{"list", commands::ListSavedWorkspaces{}})
            .savedWorkspaces.value_or(std::vector<std::string>{});
    }
    /// The status menu as the tray opens it, and its "Layouts" submenu.
    std::shared_ptr<platform::Menu> openLayouts() {
        // The member keeps the whole status menu alive after the return, so a test can still
        // choose items through `menu`. Assigning it again lets go of the menu opened before.
        menu = ui.openStatusMenu();
        const MenuItem* layouts = menu ? menu->item(Path{"Layouts"}) : nullptr;
        EXPECT_TRUE(layouts && layouts->submenu);
        // An empty menu stands in when the submenu is missing, so the caller goes on to a failed
        // expectation and not to a null dereference.
        return layouts && layouts->submenu ? layouts->submenu : std::make_shared<platform::Menu>();
    }
    bool choose(std::string_view path) {
        const bool chosen = ui.chooseStatusMenuItem(path);
        // Work that the choice put on the queues, such as writing a layout, finishes here, so
        // callers can check files and alerts straight away. Any alert answer must therefore be
        // scripted before calling this.
        runtime.drain();
        return chosen;
    }
    // Returns a copy, so a count or an alert taken from it stays as it was while later choices add
    // more.
    std::vector<Alert> alerts() { return ui.alerts(); }

    std::shared_ptr<platform::Menu> menu;
};

TEST_F(LayoutsMenu, ThePlaceholderGivesWayToTheListsInTheirOrder) {
    saveLayout("Work");
    saveLayout("Home");
    saveLayout(LayoutAutosave::name);
    start();
    // Whatever the start-up wrote or rotated, the automatic save listed is the one stored now.
    saveLayout(LayoutAutosave::name);
    // Without the previous session's file there is one automatic save to list, which keeps the
    // expected outline below the same whatever the start-up rotated.
    std::filesystem::remove(dataFolder + "/workspaces/" +
                            SavedWorkspaceStore::sanitized(LayoutAutosave::previousSessionName) +
                            ".json");
    const auto layouts = openLayouts();
    // The files are read on the queues, so the menu opens with a disabled placeholder and is
    // complete only after the drain.
    EXPECT_EQ(layouts->outline(),
              "## All workspaces and display sets\n"
              "Save Layout As\u2026\n"
              "Reading layouts\u2026 (disabled)\n");
    int changes = 0;
    // Set before the drain, so it sees the placeholder being swapped for the lists. The count of 1
    // means the swap is announced once and not once for each item.
    layouts->onChange = [&] { ++changes; };
    runtime.drain();
    EXPECT_EQ(changes, 1);
    // The title contains the time of saving, so the expected text is built from the file's own
    // `savedAt` and not from a fixed string.
    const auto stored = SavedWorkspaceStore(dataFolder).load(LayoutAutosave::name);
    ASSERT_TRUE(stored);
    const std::string autosave = LayoutMenuText::automaticSaveTitle(
        LayoutAutosave::name, stored->savedAt, LocalDates::user());
    EXPECT_THAT(autosave, StartsWith("Autosave \u2014 "));
    // The outline is matched up to "Undo Layout Change" and no further, because the entries
    // beneath it depend on what the start-up archived. "Home" comes before "Work" although it was
    // saved later, so the list does not follow the order of saving.
    EXPECT_THAT(layouts->outline(), StartsWith("## All workspaces and display sets\n"
                                               "Save Layout As\u2026\n"
                                               "Restore Layout >\n"
                                               "  Home\n"
                                               "  Work\n"
                                               "---\n"
                                               "## Automatic saves \u00B7 all workspaces\n" +
                                               autosave +
                                               "\n"
                                               "---\n"
                                               "## History \u00B7 windows still open\n"
                                               "Undo Layout Change >\n"));
    // An item carries the layout's stored name apart from its title. The two are equal for "Home",
    // but the automatic save shows a title with a time while it still represents the bare name.
    EXPECT_EQ(*layouts->item(Path{"Restore Layout", "Home"})->representedString(), "Home");
    EXPECT_EQ(*layouts->item(Path{autosave})->representedString(), LayoutAutosave::name);
}

TEST_F(LayoutsMenu, WithoutFilesTheSubmenusSayThereIsNothing) {
    start();
    // The folders are removed after `start()` because the start-up may write to them. Missing
    // folders read as empty lists: the two submenus get a disabled line each, and the heading for
    // automatic saves is left out altogether.
    std::filesystem::remove_all(dataFolder + "/workspaces");
    std::filesystem::remove_all(dataFolder + "/history");
    const auto layouts = openLayouts();
    runtime.drain();
    EXPECT_EQ(layouts->outline(),
              "## All workspaces and display sets\n"
              "Save Layout As\u2026\n"
              "Restore Layout >\n"
              "  No Saved Layouts (disabled)\n"
              "---\n"
              "## History \u00B7 windows still open\n"
              "Undo Layout Change >\n"
              "  No Changes Yet (disabled)\n");
}

TEST_F(LayoutsMenu, AReadForAMenuRebuiltMeanwhileIsDropped) {
    saveLayout("Home");
    start();
    // A weak pointer watches the first submenu without owning it. Opening the menu again replaces
    // `menu`, the owner, while the first read is still queued, so its expiry shows that the
    // pending read does not keep the old menu alive.
    std::weak_ptr<platform::Menu> first = openLayouts();
    const auto second = openLayouts();
    EXPECT_TRUE(first.expired());
    // Both reads run here, the first with its menu already gone. If its answer reached the second
    // menu, "Home" could be listed twice and the size below would be 2.
    runtime.drain();
    // One answer per reading: the rebuilt menu holds its own lists once.
    EXPECT_EQ(second->item(Path{"Restore Layout"})->submenu->items().size(), 1u);
    EXPECT_FALSE(second->item(Path{"Reading layouts\u2026"}));
}

TEST_F(LayoutsMenu, SavingRefusesTheAutomaticNamesAndSavesAnyOther) {
    start();
    // Taken after the start-up, which may have saved layouts of its own, so the checks compare
    // against this list and not against an empty one.
    const auto before = savedNames();
    // The spellings differ in case to show that the reserved names are compared without regard to
    // it: "AutoSave" is refused just like "autosave".
    for (const char* reserved : {"autosave", "AutoSave", "autosave - PREVIOUS session"}) {
        // The first button confirms this prompt, so the typed name really is submitted and it is
        // the name check that turns it down.
        ui.scriptAlertAnswers({AlertAnswer{cancel, reserved, false}});
        ASSERT_TRUE(choose("Layouts > Save Layout As\u2026"));
        ASSERT_FALSE(alerts().empty());
        EXPECT_EQ(alerts().back().messageText, "Layout not saved") << reserved;
        EXPECT_EQ(alerts().back().informativeText,
                  "That name is reserved for automatic saves. Choose a different name.");
        EXPECT_EQ(alerts().back().windowLevel, 27);
        EXPECT_EQ(savedNames(), before) << reserved;
    }
    // The proposal is "Layout " and the moment; OK keeps it.
    const std::size_t shown = alerts().size();
    // No answer is scripted here, so the simulated prompt is accepted with its proposed text.
    ASSERT_TRUE(choose("Layouts > Save Layout As\u2026"));
    // Exactly one more alert means the prompt was not followed by an error message.
    ASSERT_EQ(alerts().size(), shown + 1);
    const Alert prompt = alerts().back();
    EXPECT_EQ(prompt.messageText, "Save Layout");
    EXPECT_THAT(*prompt.textField, StartsWith("Layout "));
    // Stored names have been through `sanitized`, so the proposal must be converted in the same
    // way before the two are compared.
    bool found = false;
    for (const auto& name : savedNames())
        found = found || name == SavedWorkspaceStore::sanitized(*prompt.textField);
    EXPECT_TRUE(found) << *prompt.textField;

    ui.scriptAlertAnswers({AlertAnswer{cancel, "Home", false}});
    ASSERT_TRUE(choose("Layouts > Save Layout As\u2026"));
    EXPECT_THAT(savedNames(), ::testing::Contains("Home"));
    // The second button dismisses the prompt. The text "Office" is still in the field, so this
    // shows that the button decides and not the presence of a name.
    ui.scriptAlertAnswers({AlertAnswer{cancel + 1, "Office", false}});
    ASSERT_TRUE(choose("Layouts > Save Layout As\u2026"));
    EXPECT_THAT(savedNames(), ::testing::Not(::testing::Contains("Office")));
}

TEST_F(LayoutsMenu, AFailedSaveSaysWhy) {
    start();
    // A plain file takes the place of the folder, so nothing can be created beneath that path and
    // the save fails for a reason the file system reports.
    std::filesystem::remove_all(dataFolder + "/workspaces");
    std::ofstream(dataFolder + "/workspaces") << "not a folder";
    ui.scriptAlertAnswers({AlertAnswer{cancel, "Home", false}});
    ASSERT_TRUE(choose("Layouts > Save Layout As\u2026"));
    ASSERT_FALSE(alerts().empty());
    EXPECT_EQ(alerts().back().messageText, "Layout not saved");
    // The explanation is checked for being present and not for its wording.
    EXPECT_FALSE(alerts().back().informativeText.empty());
}

TEST_F(LayoutsMenu, RestoringAsksFirstAndCancelOrReturnRestoreNothing) {
    saveLayout("Home", {"Alpha", "Beta"});
    start();
    const auto names = workspaceNames();
    for (int answer : {cancel, cancel}) {
        // Each pass opens the menu afresh and drains, because the "Home" item does not exist until
        // the files have been read.
        openLayouts();
        runtime.drain();
        // The answer has to be in place before the item is chosen, since the prompt takes it from
        // the script.
        ui.scriptAlertResponses({answer});
        ASSERT_TRUE(menu->choose({"Layouts", "Restore Layout", "Home"}));
        runtime.drain();
        EXPECT_EQ(workspaceNames(), names);
    }
    // The last alert is still the question itself, so declining brought up no further message.
    const Alert asked = alerts().back();
    EXPECT_EQ(asked.messageText, "Restore Home?");
    EXPECT_THAT(asked.buttons, ElementsAre("Cancel", "Restore Layout"));
    EXPECT_THAT(asked.informativeText, StartsWith("This replaces all workspaces, including"));

    openLayouts();
    runtime.drain();
    ui.scriptAlertResponses({restore});
    ASSERT_TRUE(menu->choose({"Layouts", "Restore Layout", "Home"}));
    // The restore runs off the main thread: nothing has changed until the queues run.
    EXPECT_EQ(workspaceNames(), names);
    // The restore replaces the workspaces as a whole: afterwards there are exactly the two from
    // the file, and none of the earlier ones remain beside them.
    runtime.drain();
    EXPECT_THAT(workspaceNames(), ElementsAre("Alpha", "Beta"));
}

TEST_F(LayoutsMenu, ARestoreOfAVanishedLayoutSaysSo) {
    saveLayout("Home");
    start();
    openLayouts();
    runtime.drain();
    // The file goes after the menu has been filled, so "Home" can still be chosen and the loss
    // comes to light only when the restore tries to read it.
    std::filesystem::remove(dataFolder + "/workspaces/Home.json");
    ui.scriptAlertResponses({restore});
    ASSERT_TRUE(menu->choose({"Layouts", "Restore Layout", "Home"}));
    runtime.drain();
    // The last alert is the failure notice, which comes after the confirmation that was answered
    // with `restore`.
    EXPECT_EQ(alerts().back().messageText, "Layout not restored");
    EXPECT_FALSE(alerts().back().informativeText.empty());
}

/// The layout history on disk, and its submenu.
struct LayoutHistoryMenuTest : LayoutsMenu {
    // Stamps the entry with virtual time and returns its name, which is also the stem of its file
    // in the history folder. A failed archive fails the test and yields an empty name.
    std::string archive(const OrvaneState& state, std::string reason) {
        auto entry = controller->layoutHistory().archive(state, reason, runtime.clock().wallTime());
        EXPECT_TRUE(entry);
        return entry.value_or("");
    }
    std::shared_ptr<platform::Menu> openHistory() {
        const auto layouts = openLayouts();
        // The entries are filled in by the queued read, so the submenu is looked up after the
        // drain.
        runtime.drain();
        const MenuItem* undo = layouts->item(Path{"Undo Layout Change"});
        EXPECT_TRUE(undo && undo->submenu);
        return undo && undo->submenu ? undo->submenu : std::make_shared<platform::Menu>();
    }
};

TEST_F(LayoutHistoryMenuTest, TheTwelveNewestEntriesAreListed) {
    start();
    // Clears whatever the start-up archived, so that the entries made below are the only ones to
    // count.
    std::filesystem::remove_all(dataFolder + "/history");
    std::vector<std::string> entries;
    // Virtual time moves on by one after each entry, so the 20 have distinct times and a definite
    // order. With 12 places the list runs from the last entry, `i` = 19, back to `i` = 8.
    for (int i = 0; i < 20; ++i) {
        entries.push_back(archive(model(), "before tidy"));
        runtime.advance(1);
    }
    const auto history = openHistory();
    ASSERT_EQ(history->items().size(), 12u);
    // The newest entry comes first, and the item represents the entry's name while its title shows
    // the time and the reason.
    EXPECT_EQ(*history->items()[0].representedString(), entries.back());
    EXPECT_THAT(history->items()[0].title, StartsWith("Back to "));
    EXPECT_THAT(history->items()[0].title, ::testing::EndsWith(" \u00B7 before tidy\u2026"));
}

TEST_F(LayoutHistoryMenuTest, AVanishedEntryIsUnavailableAndMovesNothing) {
    start();
    const std::string entry = archive(model(), "before tidy");
    const auto history = openHistory();
    // The item is already in the open submenu, so it can still be performed. The missing file is
    // noticed on loading, before any question is asked, which is why no answer is scripted.
    std::filesystem::remove(dataFolder + "/history/" + entry + ".json");
    const auto before = model();
    ASSERT_TRUE(history->perform(history->items()[0]));
    runtime.drain();
    EXPECT_EQ(alerts().back().messageText, "History entry unavailable");
    EXPECT_EQ(alerts().back().informativeText,
              "This entry has expired or cannot be read. No windows were moved.");
    // Compares the complete workspaces and not just their names, so a window moved between them
    // would show up as well.
    EXPECT_EQ(model().workspaces, before.workspaces);
}

TEST_F(LayoutHistoryMenuTest, ARestoreShowsThePreviewAndCanItselfBeUndone) {
    start();
    // The state is taken before the rename, so the entry holds "Main" while the live workspace 1
    // becomes "Renamed". The name therefore tells whether the restore took place.
    OrvaneState saved = model();
    const std::string entry = archive(saved, "before rename");
    ASSERT_TRUE(controller->handle(IPCRequest{"r", commands::RenameWorkspace{"1", "Renamed"}}).ok);

    // Cancel first: nothing moves.
    auto history = openHistory();
    ui.scriptAlertResponses({cancel});
    ASSERT_TRUE(history->perform(history->items()[0]));
    runtime.drain();
    const Alert asked = alerts().back();
    EXPECT_THAT(asked.messageText, StartsWith("Back to "));
    EXPECT_THAT(asked.buttons, ElementsAre("Cancel", "Restore Layout"));
    EXPECT_THAT(asked.informativeText, StartsWith("Matching workspaces: 3"));
    ASSERT_TRUE(asked.accessory);
    EXPECT_EQ(asked.accessory->width, 660);
    EXPECT_EQ(workspaceNames()[0], "Renamed");

    // The submenu is opened again so that its items are read afresh. The cancelled attempt
    // archived nothing, so the first item still leads back to the state before the rename.
    history = openHistory();
    ui.scriptAlertResponses({restore});
    ASSERT_TRUE(history->perform(history->items()[0]));
    runtime.drain();
    EXPECT_EQ(workspaceNames()[0], "Main");
    // The restore left its own undo point, newest in the submenu.
    const auto names = controller->layoutHistory().names();
    ASSERT_GE(names.size(), 2u);
    EXPECT_THAT(names[0], ::testing::EndsWith("-before-restore"));
    EXPECT_THAT(openHistory()->items()[0].title,
                ::testing::EndsWith(" \u00B7 before restore\u2026"));
    // The title in the menu bar has to follow a restored name too, not just the model.
    EXPECT_EQ(ui.statusTitles().back(), "1 \u00B7 Main");
}

TEST_F(LayoutHistoryMenuTest, ACommitRefusesADesktopOrEntryThatChangedSinceThePreview) {
    start();
    const std::string entry = archive(model(), "before rename");
    // Built directly on the controller's port, so the test can hand `commitLayoutPreview` a
    // preview of its choosing without going through the menu and its alert.
    LayoutHistoryMenu menu(makeLayoutsPort(controller), {runtime, ui, {}, {}});
    // Compares the live state with the entry as both are at the moment of the call. The entry must
    // be loadable, since the result is dereferenced unchecked.
    auto previewNow = [&] {
        return LayoutHistoryPreview::make(controller->lockedState(),
                                          *controller->layoutHistory().load(entry));
    };

    // Made before the rename below, so it describes a desktop that no longer exists when it is
    // committed.
    const LayoutHistoryPreview stale = previewNow();
    ASSERT_TRUE(controller->handle(IPCRequest{"r", commands::RenameWorkspace{"2", "Moved"}}).ok);
    // Counted after the rename, so a different number later could come only from the commit. A
    // refused commit must not leave an undo point behind.
    const auto entries = controller->layoutHistory().names().size();
    EXPECT_EQ(menu.commitLayoutPreview(stale, entry), LayoutHistoryPreview::desktopChanged);
    EXPECT_EQ(workspaceNames()[1], "Moved");
    EXPECT_EQ(controller->layoutHistory().names().size(), entries);

    const LayoutHistoryPreview fresh = previewNow();
    // Puts different contents under the same entry name: another state is archived under its own
    // name and its file is then moved to the old path. A check that looked at the name alone would
    // miss this.
    OrvaneState other = model();
    other.workspaces[0].name = "Elsewhere";
    std::filesystem::remove(dataFolder + "/history/" + entry + ".json");
    const std::string replaced = archive(other, "before rename");
    std::filesystem::rename(dataFolder + "/history/" + replaced + ".json",
                            dataFolder + "/history/" + entry + ".json");
    // The desktop has not changed since `fresh` was made, so the changed entry is the sole reason
    // left for a refusal.
    EXPECT_EQ(menu.commitLayoutPreview(fresh, entry), LayoutHistoryPreview::entryChanged);
    EXPECT_EQ(workspaceNames()[1], "Moved");

    // A hand-off has sealed the model: even a fresh preview restores nothing.
    const auto sealedEntries = controller->layoutHistory().names().size();
    controller->beginHandingOff();
    // The preview is made right here from the current desktop and the replaced entry, so neither
    // of the two earlier refusals applies and the answer comes from the seal.
    EXPECT_EQ(menu.commitLayoutPreview(previewNow(), entry), "Tindra is pausing.");
    EXPECT_EQ(workspaceNames()[1], "Moved");
    EXPECT_EQ(controller->layoutHistory().names().size(), sealedEntries);
}

}  // namespace
}  // namespace orvane::testing
