/*
 * Builds the submenu for saving and restoring whole layouts in two steps. The submenu goes up at
 * once with a placeholder, a background task reads the stored lists, and a main-queue task swaps
 * the placeholder for the real items if that submenu still exists. Saving and restoring first ask
 * the user on the calling thread, then send a command from a background queue and come back to the
 * main queue only to show a failure. Queued tasks and item actions hold this object weakly, so
 * work that outlives it ends silently.
 */
#include "StatusMenu/LayoutsMenu.h"

#include <algorithm>

#include "History/LayoutMenuText.h"
#include "Persistence/LayoutAutosave.h"
#include "Persistence/LayoutHistory.h"
#include "Persistence/SavedWorkspaceStore.h"
#include "Support/LocalDates.h"

namespace orvane {

namespace {

using platform::MenuItem;

/// Above the status-bar level, so that the alerts are not hidden behind managed windows.
constexpr int alertLevel = 27;

/// What marks the placeholder of one reading: the completion looks for this very object
/// among the submenu's items.
struct ReadingMark {};

// Compares addresses, not contents. The pointer form of `any_cast` gives null for an item that
// carries a string or nothing, so such items are passed over without an exception.
bool holdsMark(const platform::Menu& menu, const ReadingMark* mark) {
    return std::any_of(menu.items().begin(), menu.items().end(), [mark](const MenuItem& item) {
        auto held = std::any_cast<std::shared_ptr<ReadingMark>>(&item.representedObject);
        return held && held->get() == mark;
    });
}

}  // namespace

// `runtime` and `ui` are kept as references and must outlive this object. It must also be owned by
// a `shared_ptr`: otherwise `weak_from_this` yields an empty pointer and the menu actions and
// background reads do nothing.
LayoutsMenu::LayoutsMenu(LayoutsPort port, platform::Runtime& runtime, platform::SystemUI& ui,
                         std::shared_ptr<LayoutHistoryMenu> history)
    : port_(std::move(port)), runtime_(runtime), ui_(ui), history_(std::move(history)) {}

// Static and free of member state, because it runs on a background queue while the menu is in use
// on the main thread.
LayoutsMenu::Lists LayoutsMenu::read(const SavedWorkspaceStore& store,
                                     const LayoutHistory& history) {
    Lists lists;
    const std::vector<std::string> names = store.listNames();
    const auto& automatic = LayoutAutosave::names();
    for (const auto& name : names)
        if (!automatic.count(name)) lists.saved.push_back(name);
    // The fixed pair sets the order, whatever order the store lists its names in. With stored
    // names "Work" and "Autosave", `saved` becomes {"Work"} and `automatic` gets one entry for
    // "Autosave"; the previous session is skipped as not stored.
    for (const char* name : {LayoutAutosave::name, LayoutAutosave::previousSessionName}) {
        if (std::find(names.begin(), names.end(), name) == names.end()) continue;
        std::optional<Date> savedAt;
        // A snapshot that does not load leaves the time empty but keeps the entry, so the item
        // still appears and can be chosen.
        if (auto snapshot = store.load(name)) savedAt = snapshot->savedAt;
        lists.automatic.emplace_back(name, savedAt);
    }
    lists.history = history.names();
    // The guard matters because `resize` also grows: 15 names are cut to the first 12, but without
    // the check 5 names would be padded with seven empty strings.
    if (lists.history.size() > historyItems) lists.history.resize(historyItems);
    return lists;
}

void LayoutsMenu::addLayoutsItem(platform::Menu& menu) {
    auto submenu = std::make_shared<platform::Menu>("Layouts");
    std::weak_ptr<LayoutsMenu> weak = weak_from_this();
    submenu->add(MenuItem::sectionHeader("All workspaces and display sets"));
    MenuItem save;
    save.title = "Save Layout As\u2026";
    save.action = [weak](const MenuItem&) {
        if (auto self = weak.lock()) self->menuSaveLayout();
    };
    submenu->add(std::move(save));
    // A new mark for each call ties the background answer to this one submenu. The placeholder
    // item shares ownership of it, so it lives as long as the item does.
    auto mark = std::make_shared<ReadingMark>();
    MenuItem placeholder;
    placeholder.title = "Reading layouts\u2026";
    placeholder.representedObject = mark;
    submenu->add(std::move(placeholder));

    MenuItem layouts;
    layouts.title = "Layouts";
    layouts.submenu = submenu;
    menu.add(std::move(layouts));

    std::weak_ptr<platform::Menu> weakMenu = submenu;
    // The raw pointer is an identity to compare and is never dereferenced, so it does no harm if
    // the mark has been destroyed by the time the answer arrives.
    const ReadingMark* token = mark.get();
    runtime_.globalQueue(QualityOfService::userInitiated).async([weak, weakMenu, token] {
        auto self = weak.lock();
        if (!self) return;
        Lists lists;
        {
            // The inner block releases both stores before the main-queue task is posted. Holding
            // one keeps the daemon alive, so they are held no longer than the read takes.
            auto store = self->port_.savedWorkspaces();
            auto history = self->port_.layoutHistory();
            if (!store || !history) return;
            lists = read(*store, *history);
        }
        self->runtime_.mainQueue().async([weak, weakMenu, token, lists = std::move(lists)] {
            auto self = weak.lock();
            auto submenu = weakMenu.lock();
            // A closed and rebuilt menu has new objects: this answer is for one gone.
            if (!self || self->port_.expired() || !submenu || !holdsMark(*submenu, token)) return;
            self->complete(*submenu, lists);
        });
    });
}

// Must run in the same main-queue task as the `holdsMark` check, with nothing between them that
// could alter the submenu.
void LayoutsMenu::complete(platform::Menu& submenu, const Lists& lists) {
    auto& items = submenu.items();
    // Matching the type is enough here, since `addLayoutsItem` puts a single mark in each submenu.
    // The iterator is erased without a test for `end()`, which relies on the caller having found
    // the mark.
    const auto placeholder = std::find_if(items.begin(), items.end(), [](const MenuItem& item) {
        return item.representedObject.type() == typeid(std::shared_ptr<ReadingMark>);
    });
    items.erase(placeholder);

    std::weak_ptr<LayoutsMenu> weak = weak_from_this();
    // Title and name are separate because an automatic save shows a composed title, while the
    // restore command needs the stored name. The name travels in `representedObject`, where
    // `menuRestoreLayout` reads it back.
    auto restoring = [weak](std::string title, const std::string& name) {
        MenuItem item;
        item.title = std::move(title);
        item.representedObject = name;
        item.action = [weak](const MenuItem& sender) {
            if (auto self = weak.lock()) self->menuRestoreLayout(sender);
        };
        return item;
    };
    auto saved = std::make_shared<platform::Menu>("Restore Layout");
    for (const auto& name : lists.saved) saved->add(restoring(name, name));
    // Keeps the submenu from being empty. The item has no action, so it is information and cannot
    // be chosen.
    if (lists.saved.empty()) {
        MenuItem none;
        none.title = "No Saved Layouts";
        saved->add(std::move(none));
    }
    MenuItem restore;
    restore.title = "Restore Layout";
    restore.submenu = std::move(saved);
    submenu.add(std::move(restore));

    if (!lists.automatic.empty()) {
        submenu.add(MenuItem::separator());
        submenu.add(MenuItem::sectionHeader("Automatic saves \u00B7 all workspaces"));
        // One calendar reading serves all the automatic titles, so they are worded against the
        // same dates.
        const LocalDates dates = LocalDates::user();
        for (const auto& [name, savedAt] : lists.automatic)
            submenu.add(restoring(LayoutMenuText::automaticSaveTitle(name, savedAt, dates), name));
    }
    submenu.add(MenuItem::separator());
    submenu.add(MenuItem::sectionHeader("History \u00B7 windows still open"));
    history_->addLayoutHistoryItem(submenu, lists.history);
    // The tray shows the menu already: it learns of the filled submenu now.
    submenu.changed();
}

// Runs on the main thread up to the end of the prompt; what follows a valid name is done by
// `runInBackground`. The proposed name comes from the current wall time and the user's dates.
void LayoutsMenu::menuSaveLayout() {
    if (port_.expired()) return;
    const std::string proposed = LayoutMenuText::proposedLayoutName(
        Date::fromTimePoint(runtime_.clock().wallTime()), LocalDates::user());
    auto answer = port_.promptForText(
        "Save Layout",
        "Saves every workspace, its tabs and positions for each display set, and frozen "
        "displays. Restoring may launch missing apps, not reopen individual documents.",
        proposed);
    if (!answer) return;
    // Checked before anything is sent, so a manual save cannot take a name that `isReservedName`
    // claims. The user has to start again from the menu, as the prompt is not reopened.
    if (LayoutMenuText::isReservedName(*answer)) {
        alert("Layout not saved",
              "That name is reserved for automatic saves. Choose a different name.");
        return;
    }
    runInBackground(commands::SaveWorkspace{*answer, true}, "Layout not saved",
                    "Check the available disk space and try again.");
}

// Expects an item made by `complete`, whose represented string is the stored name. An item without
// one is ignored before any alert is shown.
void LayoutsMenu::menuRestoreLayout(const MenuItem& item) {
    const std::string* name = item.representedString();
    if (!name) return;
    platform::Alert confirmation;
    confirmation.messageText = "Restore " + item.title + "?";
    confirmation.informativeText =
        "This replaces all workspaces, including the active workspace and frozen display "
        "assignments. Tindra matches open windows and may launch missing apps. Save the "
        "current layout first if you want to return to it.";
    // "Cancel" first: Return cancels.
    confirmation.buttons = {"Cancel", "Restore Layout"};
    confirmation.windowLevel = alertLevel;
    confirmation.activateFirst = true;
    // Answers count up from the first button: "Cancel" is `alertFirstButtonReturn` and "Restore
    // Layout" is one more. Changing the order of `buttons` means changing this offset too. Any
    // other answer leaves the workspaces as they are.
    if (ui_.runModalAlert(confirmation) != platform::alertFirstButtonReturn + 1) return;
    runInBackground(commands::LoadWorkspace{*name}, "Layout not restored",
                    "The saved layout is unavailable.");
}

// The task owns copies of its texts, because the caller has returned by the time they are needed.
void LayoutsMenu::runInBackground(OrvaneCommand command, std::string failure,
                                  std::string fallback) {
    std::weak_ptr<LayoutsMenu> weak = weak_from_this();
    runtime_.globalQueue(QualityOfService::userInitiated)
        .async([weak, command = std::move(command), failure = std::move(failure),
                fallback = std::move(fallback)] {
            auto self = weak.lock();
            if (!self) return;
            const std::optional<IPCResponse> response = self->port_.send(command);
            // No response at all is treated like success and stays silent. Only a response that
            // arrived and is not ok raises an alert: its own error text if it has one, otherwise
            // `fallback`.
            if (!response || response->ok) return;
            std::string text = response->error.value_or(fallback);
            // Alerts belong on the main thread, so the failure hops back there. The weak pointer
            // is taken again so that the waiting task does not extend this object's life.
            self->runtime_.mainQueue().async([weak, failure, text] {
                if (auto self = weak.lock()) self->alert(failure, text);
            });
        });
}

void LayoutsMenu::alert(std::string message, std::string informative) {
    platform::Alert alert;
    alert.messageText = std::move(message);
    alert.informativeText = std::move(informative);
    alert.windowLevel = alertLevel;
    alert.activateFirst = true;
    ui_.runModalAlert(alert);
}

}  // namespace orvane
