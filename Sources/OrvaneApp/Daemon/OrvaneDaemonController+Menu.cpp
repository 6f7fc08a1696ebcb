#include "AppServices.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Dialogs.h"
#include "Input/KeyboardBindings.h"
#include "LayoutPreview/LayoutHistoryPreviewView.h"
#include "Menus/StatusMenuText.h"
#include "Shortcuts/ShortcutPreferences.h"
#include "StatusMenu/LayoutsMenu.h"
#include "Support/UUIDSource.h"
#include "TabBars/OverlayServices.h"
#include "Windows/WindowSystem.h"

namespace orvane {

namespace {

using platform::MenuItem;

MenuItem titled(std::string title) {
    MenuItem item;
    item.title = std::move(title);
    return item;
}

/// What the layout history's submenu shows its confirmation with: the main screen and, with
/// our own panels, the diagrams.
LayoutHistoryMenu::Services historyMenuServices(platform::Platform& platform,
                                                const std::shared_ptr<OverlayServices>& overlays) {
    platform::DisplayServer& displays = platform.displays;
    LayoutHistoryMenu::Services services{platform.runtime, platform.ui, {}, {}};
    services.visibleScreen = [&displays]() -> std::optional<LayoutMenuText::Size> {
        const auto screens = displays.screens();
        if (screens.empty()) return std::nullopt;
        return LayoutMenuText::Size{screens[0].visibleFrame.width, screens[0].visibleFrame.height};
    };
    if (overlays) {
        // The services live as long as the process; the view is the alert's while it shows.
        OverlayServices* toolkit = overlays.get();
        services.accessory = [toolkit](const std::vector<LayoutHistoryPreview::Row>& rows,
                                       LayoutMenuText::Size size) {
            auto accessory = std::make_shared<ui::ViewAccessory>();
            accessory->width = size.width;
            accessory->height = size.height;
            accessory->view = std::make_shared<ui::LayoutHistoryPreviewView>(
                rows,
                ui::DeclarativeHost::Services{toolkit->runtime, toolkit->theme, *toolkit->text,
                                              nullptr},
                ui::ViewRect{0, 0, size.width, size.height});
            return std::shared_ptr<platform::AlertAccessory>(std::move(accessory));
        };
    }
    return services;
}

}  // namespace

void OrvaneDaemonController::setupMenuBar() {
    if (configuration_.headless) return;
    connectSettings();
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    statusMenu_ = std::make_shared<platform::Menu>();
    layoutsMenu_ = std::make_shared<LayoutsMenu>(
        weak, services_.platform.runtime, services_.platform.ui,
        std::make_shared<LayoutHistoryMenu>(weak,
                                            historyMenuServices(services_.platform, overlays_)));
    // The tray asks for the menu at every opening; it is built from the model then.
    statusMenu_->needsUpdate = [weak](platform::Menu& menu) {
        if (auto controller = weak.lock()) controller->fillMenu(menu);
    };
    platform::StatusItem item;
    item.title = menuBarTitle(publishedState());
    item.accessibilityLabel = "Tindra";
    item.toolTip = "Tindra";
    item.variableLength = true;
    item.menu = statusMenu_;
    services_.platform.ui.showStatusItem(std::move(item));
    updateMenuBarTitle();
}

void OrvaneDaemonController::updateMenuBarTitle() {
    // The published copy: a long model command holding the lock must not hold up the title.
    if (statusMenu_) services_.platform.ui.setStatusTitle(menuBarTitle(publishedState()));
}

void OrvaneDaemonController::postMenuTitleUpdate() {
    if (configuration_.headless) return;
    onMain([](OrvaneDaemonController& controller) { controller.updateMenuBarTitle(); });
}

void OrvaneDaemonController::runMenuCommand(OrvaneCommand command) {
    requests().send(std::move(command));
}

void OrvaneDaemonController::fillMenu(platform::Menu& menu) {
    menu.removeAllItems();
    // The published copy, never the model lock: opening the menu while a long command or a
    // history commit holds the lock would freeze every main-thread task until it ends.
    const OrvaneState state = publishedState();
    const bool trusted = services_.windowSystem->isAccessibilityTrusted();
    const ShortcutPreferences& shortcuts = appServices_->shortcutPreferences();
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    // Run at once, inside the action.
    auto now = [weak](void (OrvaneDaemonController::*body)()) {
        return [weak, body](const MenuItem&) {
            if (auto controller = weak.lock()) ((*controller).*body)();
        };
    };
    // Run on the next turn of the main queue, once the menu has closed.
    auto later = [weak](std::function<void(OrvaneDaemonController&)> body) {
        return [weak, body = std::move(body)](const MenuItem&) {
            if (auto controller = weak.lock()) controller->onMain(body);
        };
    };

    for (const auto& workspace : state.workspaces) {
        MenuItem item = titled(workspace.id + " \u00B7 " + workspace.name);
        shortcuts.configure(item, KeyboardBindings::Action::workspaces, workspace.id);
        if (workspace.id == state.activeWorkspaceID) item.state = MenuItem::State::on;
        item.representedObject = workspace.id;
        item.action = [weak](const MenuItem& sender) {
            if (auto controller = weak.lock()) controller->menuSwitchWorkspace(sender);
        };
        menu.add(std::move(item));
    }
    addWorkspaceManagementItems(menu, state.workspaces.size());
    if (layoutsMenu_) layoutsMenu_->addLayoutsItem(menu);
    menu.add(MenuItem::separator());

    MenuItem tidy = titled("Tidy & Arrange All Windows");
    shortcuts.configure(tidy, KeyboardBindings::Action::tidy, std::nullopt);
    tidy.toolTip =
        "Arrange the workspace shown on each connected display, including frozen displays.";
    tidy.action = [weak](const MenuItem&) {
        if (auto controller = weak.lock()) controller->runMenuCommand(commands::TidyAllDisplays{});
    };
    menu.add(std::move(tidy));

    MenuItem overview = titled("Show Overview");
    shortcuts.configure(overview, KeyboardBindings::Action::overview, std::nullopt);
    overview.action = later([](OrvaneDaemonController& self) { self.toggleOverview(); });
    menu.add(std::move(overview));

    const auto trigger =
        services_.platform.preferences.get(platform::Preferences::ownDomain, "voiceTrigger");
    const std::string* raw = trigger ? trigger->string() : nullptr;
    MenuItem palette =
        titled("Command Palette\u2026" +
               StatusMenuText::talkKeySuffix(raw ? std::optional(*raw) : std::nullopt));
    palette.action = later([](OrvaneDaemonController& self) {
        if (self.menuServices_.showPalette) self.menuServices_.showPalette();
    });
    menu.add(std::move(palette));

    MenuItem pins = titled("App Pins\u2026");
    pins.action = later([](OrvaneDaemonController& self) {
        self.hideOverviewFirst();
        if (self.menuServices_.showAppPins) self.menuServices_.showAppPins();
    });
    menu.add(std::move(pins));

    if (menuServices_.holdsVoiceUndo && menuServices_.holdsVoiceUndo()) {
        MenuItem undo = titled("Undo Last Voice Command");
        undo.action = [weak](const MenuItem&) {
            auto controller = weak.lock();
            if (controller && controller->menuServices_.undoVoice)
                controller->menuServices_.undoVoice();
        };
        menu.add(std::move(undo));
    }
    menu.add(MenuItem::separator());

    if (!trusted) {
        MenuItem restore = titled("Restore Accessibility Access\u2026");
        restore.symbolName = "exclamationmark.triangle.fill";
        restore.action = later([](OrvaneDaemonController& self) {
            self.hideOverviewFirst();
            if (self.menuServices_.showSettings) self.menuServices_.showSettings("general");
        });
        menu.add(std::move(restore));
    }
    MenuItem settings = titled("Settings\u2026");
    settings.keyEquivalent = ",";
    settings.action = later([](OrvaneDaemonController& self) {
        self.hideOverviewFirst();
        if (self.menuServices_.showSettings) self.menuServices_.showSettings(std::nullopt);
    });
    menu.add(std::move(settings));
    // No "Check for Updates…": this build has no software-update framework.
    menu.add(MenuItem::separator());

    MenuItem pause = titled("Pause Tindra");
    pause.symbolName = "pause.circle";
    pause.toolTip = StatusMenuText::pauseToolTip;
    pause.action = now(&OrvaneDaemonController::pauseManagement);
    menu.add(std::move(pause));

    MenuItem quit = titled("Quit Tindra");
    quit.keyEquivalent = "q";
    quit.action = now(&OrvaneDaemonController::quitApp);
    menu.add(std::move(quit));
}

void OrvaneDaemonController::menuSwitchWorkspace(const MenuItem& sender) {
    if (const std::string* identifier = sender.representedString())
        runMenuCommand(commands::SwitchWorkspace{*identifier});
}

void OrvaneDaemonController::toggleOverview() {
    if (menuServices_.toggleOverview) menuServices_.toggleOverview();
}

void OrvaneDaemonController::quitApp() {
    shutdown();
    services_.platform.runtime.stopMainLoop();
}

void OrvaneDaemonController::hideOverviewFirst() {
    if (menuServices_.overviewIsVisible && menuServices_.overviewIsVisible() &&
        menuServices_.hideOverview)
        menuServices_.hideOverview();
}

void OrvaneDaemonController::showVoiceWords() {
    hideOverviewFirst();
    if (menuServices_.showVoiceWords) menuServices_.showVoiceWords();
}

}  // namespace orvane
