#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Menu.h"
#include "Platform.h"
#include "StatusMenu/MenuServices.h"
#include "StatusMenu/StatusMenuPort.h"

namespace orvane {

struct AppServices;
class LayoutsMenu;

/// The status item and its menu, rebuilt from the published model at every opening, with
/// the workspace items and the prompts they open. One for the life of the daemon, headless
/// too (there is no status item then, but the workspace actions and the Overview's
/// hand-offs still run). Main thread.
class StatusMenuController : public std::enable_shared_from_this<StatusMenuController> {
  public:
    /// `services` is filled by the start-up steps that make the services it names and must
    /// outlive the menu, as must `platform`.
    StatusMenuController(StatusMenuPort port, platform::Platform& platform,
                         std::shared_ptr<AppServices> appServices, MenuServices& services);

    /// "<active id> · <its name>", the identifier standing in for a missing name. Pure.
    static std::string menuBarTitle(const OrvaneState& state);

    /// Shows the status item with its menu; `layouts` adds the "Layouts" submenu (may be
    /// null).
    void show(std::shared_ptr<LayoutsMenu> layouts);
    /// Null before `show` (and always when headless).
    const std::shared_ptr<platform::Menu>& menu() const { return menu_; }
    /// Sets the status item's title from the published copy.
    void updateTitle();
    /// Rebuilds the menu from scratch from the published copy.
    void fill(platform::Menu& menu);
    void addWorkspaceManagementItems(platform::Menu& menu, std::size_t workspaceCount);

    /// Creates "Workspace N" and switches to the last workspace, whatever the creation's
    /// answer.
    void createAndSwitchToNewWorkspace();
    /// Creates "Workspace N" and moves the window there, without a switch.
    void moveWindowToNewWorkspace(uint32_t windowID);
    void renameCurrentWorkspace();
    void deleteCurrentWorkspace();
    /// A modal prompt with a text field: the trimmed text when "OK" answered it and it is not
    /// empty, else none. Holds no lock while it is open.
    std::optional<std::string> promptForText(const std::string& title, const std::string& message,
                                             const std::string& initial);

    void toggleOverview();
    /// Hides a shown Overview before one of the program's other windows comes up.
    void hideOverviewFirst();
    /// Hides a visible Overview and shows the Voice Words window (when one is connected).
    void showVoiceWords();

  private:
    void run(OrvaneCommand command);
    /// The item action that runs `body` on the next turn of the main queue, once the menu
    /// has closed.
    std::function<void(const platform::MenuItem&)> later(
        std::function<void(StatusMenuController&)> body);

    StatusMenuPort port_;
    platform::Platform& platform_;
    std::shared_ptr<AppServices> appServices_;
    MenuServices& services_;
    std::shared_ptr<platform::Menu> menu_;
    std::shared_ptr<LayoutsMenu> layouts_;
};

}  // namespace orvane
