/*
 * Builds the undo submenu and carries a chosen entry from preview to restoration across several
 * queues. The entry is loaded and previewed on a global queue, confirmed on the main queue,
 * committed on a global queue again, and a refusal is shown back on the main queue. One immutable
 * preview travels through all these steps, so what gets committed is what the user was shown. Each
 * step holds the menu object weakly and ends quietly once it has gone.
 */
#include "StatusMenu/LayoutHistoryMenu.h"

#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Overlays/ReshuffleCover.h"
#include "Persistence/LayoutHistory.h"
#include "Support/LocalDates.h"

namespace orvane {

namespace {

using platform::MenuItem;

/// Above the status-bar level, so that the alerts are not hidden behind managed windows.
constexpr int alertLevel = 27;
constexpr double reconcileDelay = 0.35;

}  // namespace

LayoutHistoryMenu::LayoutHistoryMenu(std::weak_ptr<OrvaneDaemonController> controller,
                                     Services services)
    : controller_(std::move(controller)), services_(std::move(services)) {}

void LayoutHistoryMenu::addLayoutHistoryItem(platform::Menu& menu,
                                             const std::vector<std::string>& names) {
    auto submenu = std::make_shared<platform::Menu>("Undo Layout Change");
    const LocalDates dates = LocalDates::user();
    // Taken once, so all the titles are worded relative to the same moment.
    const Date now = Date::fromTimePoint(services_.runtime.clock().wallTime());
    std::weak_ptr<LayoutHistoryMenu> weak = weak_from_this();
    for (const auto& name : names) {
        MenuItem item;
        item.title = LayoutMenuText::readableHistoryName(name, now, dates) + "\u2026";
        // The title is only for reading; this raw name is what menuRestoreHistory() loads the
        // entry by.
        item.representedObject = name;
        item.action = [weak](const MenuItem& sender) {
            if (auto self = weak.lock()) self->menuRestoreHistory(sender);
        };
        submenu->add(std::move(item));
    }
    if (names.empty()) {
        // Carries neither an action nor a name, so choosing it could not start a restoration.
        MenuItem none;
        none.title = "No Changes Yet";
        submenu->add(std::move(none));
    }
    MenuItem item;
    item.title = "Undo Layout Change";
    item.submenu = std::move(submenu);
    menu.add(std::move(item));
}

void LayoutHistoryMenu::menuRestoreHistory(const MenuItem& item) {
    const std::string* name = item.representedString();
    if (!name) return;
    std::weak_ptr<LayoutHistoryMenu> weak = weak_from_this();
    auto& background = services_.runtime.globalQueue(QualityOfService::userInitiated);
    // The name is copied because the pointer leads into the menu item, which may be gone when the
    // block runs.
    background.async([weak, entry = *name] {
        auto self = weak.lock();
        if (!self) return;
        // Stays null when the entry cannot be loaded, which leads to an alert below. A controller
        // that has gone ends the work without one.
        std::shared_ptr<const LayoutHistoryPreview> preview;
        if (auto controller = self->controller_.lock()) {
            if (auto saved = controller->layoutHistory().load(entry))
                preview = std::make_shared<const LayoutHistoryPreview>(
                    LayoutHistoryPreview::make(controller->lockedState(), *saved));
        } else {
            return;
        }
        // The preview was made from the state at that moment, and the desktop may change while the
        // alert is open; commitLayoutPreview() therefore passes the then current state to
        // prepareUndo().
        self->services_.runtime.mainQueue().async([weak, entry, preview] {
            auto self = weak.lock();
            if (!self || self->controller_.expired()) return;
            if (!preview) {
                self->alert("History entry unavailable",
                            "This entry has expired or cannot be read. No windows were moved.");
                return;
            }
            if (!self->confirmLayoutPreview(*preview, entry)) return;
            auto& commit = self->services_.runtime.globalQueue(QualityOfService::userInitiated);
            commit.async([weak, entry, preview] {
                auto self = weak.lock();
                if (!self) return;
                auto error = self->commitLayoutPreview(*preview, entry);
                // No text means either success or a controller that has gone; neither raises an
                // alert.
                if (!error) return;
                self->services_.runtime.mainQueue().async([weak, error] {
                    if (auto self = weak.lock()) self->alert("Layout not restored", *error);
                });
            });
        });
    });
}

bool LayoutHistoryMenu::confirmLayoutPreview(const LayoutHistoryPreview& preview,
                                             const std::string& entry) {
    platform::Alert alert;
    alert.messageText = LayoutMenuText::readableHistoryName(
        entry, Date::fromTimePoint(services_.runtime.clock().wallTime()), LocalDates::user());
    alert.informativeText = LayoutMenuText::confirmationText(preview);
    alert.buttons = {"Cancel"};
    // A preview that cannot be restored is still shown, but with Cancel as its only button.
    if (LayoutMenuText::canRestore(preview)) alert.buttons.push_back("Restore Layout");
    if (services_.accessory) {
        // Both ports may be unset: without the accessory one the alert has text only, and without
        // a screen the size is worked out from none.
        const auto screen = services_.visibleScreen ? services_.visibleScreen() : std::nullopt;
        alert.accessory = services_.accessory(preview.rows, LayoutMenuText::accessorySize(screen));
    }
    alert.windowLevel = alertLevel;
    alert.activateFirst = true;
    const int response = services_.ui.runModalAlert(alert);
    // Responses count up from the first button in the order added, so Cancel is the first value
    // and Restore Layout the next. The size check rules out a restoration when that second button
    // was never offered.
    return alert.buttons.size() == 2 && response == platform::alertFirstButtonReturn + 1;
}

std::optional<std::string> LayoutHistoryMenu::commitLayoutPreview(
    const LayoutHistoryPreview& preview, const std::string& entry) {
    auto controller = controller_.lock();
    if (!controller) return std::nullopt;
    // The cover goes up before the model is touched and is ended below on both outcomes, so a
    // refusal does not leave it standing.
    const std::function<void()> endCover =
        controller->coverWhileReshuffling(PreparingReason::restoringLayout);
    const auto now = services_.runtime.clock().wallTime();
    // Checking and committing share one transaction, so the state that was checked is the state
    // that gets replaced. Either early return leaves before commit(), so a refused restoration
    // installs no layout.
    std::optional<std::string> error =
        controller->model().transaction([&](ModelStore& model) -> std::optional<std::string> {
            // A pause or an access loss has sealed the model: it stays as it was sealed.
            if (auto refused = model.refusal()) return refused;
            if (auto changed =
                    preview.prepareUndo(controller->layoutHistory(), entry, model.state(), now))
                return changed;
            model.commit(Reduction{preview.restored, preview.effects});
            return std::nullopt;
        });
    if (!error) {
        // Follow-up work is needed only when the model has changed. The title update goes to the
        // main queue and holds the controller weakly, as it may end before the block runs.
        controller->desktop().scheduleReconcile(reconcileDelay);
        std::weak_ptr<OrvaneDaemonController> weak = controller;
        services_.runtime.mainQueue().async([weak] {
            if (auto controller = weak.lock()) controller->updateMenuBarTitle();
        });
    }
    endCover();
    return error;
}

// Modal, so it is called from blocks on the main queue; it uses the same level as the
// confirmation.
void LayoutHistoryMenu::alert(std::string message, std::string informative) {
    platform::Alert alert;
    alert.messageText = std::move(message);
    alert.informativeText = std::move(informative);
    alert.windowLevel = alertLevel;
    alert.activateFirst = true;
    services_.ui.runModalAlert(alert);
}

}  // namespace orvane
