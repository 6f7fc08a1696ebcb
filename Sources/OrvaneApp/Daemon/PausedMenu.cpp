/*
 * Runs the event loop of a paused process around one status item. The menu item, the reopen
 * handler and the accessible press all end in `resumeManagement`, the last two by way of a modal
 * panel. A successful launch of the new instance exits this process, while a failed one clears the
 * `resuming_` flag and shows the error. Callbacks into the menu hold it weakly, so `waitForResume`
 * is what keeps it alive while the loop runs.
 */
#include "Daemon/PausedMenu.h"

#include <cstdlib>

#include "Daemon/ResumeControl.h"

namespace orvane {

std::shared_ptr<PausedMenu> PausedMenu::make(platform::Platform& platform) {
    return std::make_shared<PausedMenu>(Token{}, platform);
}

void PausedMenu::waitForResume(platform::Platform& platform) {
    auto menu = make(platform);
    std::weak_ptr<PausedMenu> weak = menu;
    platform.ui.setReopenHandler([weak](bool hasVisibleWindows) {
        // With the menu gone the handler returns false, leaving the reopen unhandled.
        auto strong = weak.lock();
        return strong && strong->applicationShouldHandleReopen(hasVisibleWindows);
    });
    platform.runtime.mainQueue().async([menu] { menu->install(); });
    platform.runtime.runMainLoop();
    // Reached once something stops the loop, as the Quit item does.
    platform.processes.exit(0);
    std::abort();  // not reached: `exit` ends the process (or throws, in tests)
}

void PausedMenu::install() {
    std::weak_ptr<PausedMenu> weak = weak_from_this();
    platform::StatusItem item;
    item.title = "Paused";
    item.accessibilityLabel = "Tindra paused";
    item.toolTip = toolTip;
    item.variableLength = true;
    platform::MenuItem resume;
    resume.title = "Resume Tindra";
    resume.symbolName = "play.circle";
    resume.action = [weak](const platform::MenuItem&) {
        if (auto menu = weak.lock()) menu->resumeManagement();
    };
    platform::MenuItem quit;
    quit.title = "Quit Tindra";
    quit.keyEquivalent = "q";
    // Ending the event loop ends the process with status 0, as a normal termination does.
    quit.action = [&runtime = platform_.runtime](const platform::MenuItem&) {
        runtime.stopMainLoop();
    };
    item.menu = std::make_shared<platform::Menu>();
    item.menu->add(std::move(resume));
    item.menu->add(platform::MenuItem::separator());
    item.menu->add(std::move(quit));
    platform_.ui.showStatusItem(std::move(item));

    if (platform_.ui.accessibilityExtrasMenuBar()) return;
    // Read after `showStatusItem`, because the frame is that of the status button; the bar and its
    // single entry both take it.
    const auto frame = platform_.ui.statusButtonAccessibilityFrame();
    auto bar = std::make_shared<platform::AccessibleElement>();
    bar->role = platform::AccessibleRole::menuBar;
    bar->frame = frame;
    auto control = std::make_shared<ResumeControl>(platform_.runtime.mainQueue());
    control->role = platform::AccessibleRole::menuBarItem;
    control->title = "Paused";
    control->label = "Resume Tindra\u2026";
    control->parent = bar;
    control->frame = frame;
    control->show = [weak] {
        if (auto menu = weak.lock()) menu->showResumePanel();
    };
    bar->children = {control};
    accessibleBar_ = bar;
    platform_.ui.setAccessibilityExtrasMenuBar(bar);
}

// The panel comes up whether or not windows are visible, so the argument is ignored.
bool PausedMenu::applicationShouldHandleReopen(bool) {
    showResumePanel();
    return true;
}

void PausedMenu::showResumePanel() {
    platform::Alert panel;
    panel.messageText = "Tindra is paused";
    panel.informativeText = resumeMessage;
    panel.buttons = {"Resume Tindra", "Stay Paused"};
    panel.style = platform::AlertStyle::informational;
    panel.activateFirst = true;
    // Any answer but the first button leaves the process paused.
    if (platform_.ui.runModalAlert(panel) == platform::alertFirstButtonReturn) resumeManagement();
}

std::vector<std::string> PausedMenu::resumeArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> resumed{"--resume-management"};
    // Starts at 1 to skip the program path: {"app", "--paused", "--x"} becomes
    // {"--resume-management", "--x"}. An empty list yields just the flag.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] != "--paused" && arguments[i] != "--resume-management")
            resumed.push_back(arguments[i]);
    }
    return resumed;
}

void PausedMenu::resumeManagement() {
    // Checked before `resuming_` is set, so a refusal here leaves the user free to grant access
    // and choose Resume again.
    if (!platform_.ax.isProcessTrusted()) {
        platform::Alert alert;
        alert.messageText = "Accessibility access is required to resume";
        alert.informativeText =
            "In System Settings \u2192 Privacy & Security, enable Tindra under Device Control and "
            "Data Access or Accessibility. Then choose Resume Tindra.";
        platform_.ui.runModalAlert(alert);
        return;
    }
    if (resuming_) return;
    // Set before the launch, so a second choice made while the first is pending starts no second
    // instance. It is cleared only when the launch reports an error; success ends the process.
    resuming_ = true;
    std::weak_ptr<PausedMenu> weak = weak_from_this();
    // The completion owns this copy, so it can still exit or show the error if the menu is gone by
    // then.
    platform::Platform platform = platform_;
    platform_.workspace.launchNewInstance(
        resumeArguments(platform_.processes.arguments()),
        [weak, platform](std::optional<std::string> error) mutable {
            // The completion may come on any thread; ending the process there would run the
            // static destructors under the main loop's feet, so the exit is made on the main
            // queue.
            if (!error) {
                platform.runtime.mainQueue().async(
                    [processes = &platform.processes] { processes->exit(0); });
                return;
            }
            platform.runtime.mainQueue().async([weak, platform, error]() mutable {
                // Cleared before the alert, which blocks until it is answered.
                if (auto menu = weak.lock()) menu->resuming_ = false;
                platform::Alert alert;
                alert.messageText = *error;
                platform.ui.runModalAlert(alert);
            });
        });
}

}  // namespace orvane
