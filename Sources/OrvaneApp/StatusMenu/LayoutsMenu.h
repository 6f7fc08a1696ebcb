#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Menu.h"
#include "Protocol/OrvaneCommand.h"
#include "Runtime.h"
#include "StatusMenu/LayoutHistoryMenu.h"
#include "StatusMenu/LayoutsPort.h"
#include "Support/Date.h"
#include "SystemUI.h"

namespace orvane {

class LayoutHistory;
class SavedWorkspaceStore;

/// The status menu's "Layouts" submenu: saving every workspace under a name, restoring a
/// saved layout or an automatic save, and the history submenu at its end. Its lists are
/// files, so the submenu is shown at once with "Reading layouts…" and completed when a
/// background read hands them back; a read whose menu was rebuilt meanwhile is dropped.
/// Saving and restoring are requests through the daemon's handler on the user-initiated
/// global queue; only their failures come back, as alerts.
///
/// Reaches the daemon through its port: once the daemon is gone nothing happens. Menu objects and
/// alerts on the main thread only.
class LayoutsMenu : public std::enable_shared_from_this<LayoutsMenu> {
  public:
    /// What one read gives the submenu.
    struct Lists {
        /// Saved layouts without the two automatic saves, in the store's order.
        std::vector<std::string> saved;
        /// "Autosave", then "Autosave - Previous Session", each only when stored, with its
        /// save time when it loads.
        std::vector<std::pair<std::string, std::optional<Date>>> automatic;
        /// The newest history entries, at most `historyItems`, newest first.
        std::vector<std::string> history;
    };
    static constexpr std::size_t historyItems = 12;

    LayoutsMenu(LayoutsPort port, platform::Runtime& runtime, platform::SystemUI& ui,
                std::shared_ptr<LayoutHistoryMenu> history);

    /// Adds "Layouts" to the status menu and starts reading its lists.
    void addLayoutsItem(platform::Menu& menu);
    /// "Save Layout As…": the prompt, then the save in the background.
    void menuSaveLayout();
    /// A saved or automatic layout's item: the confirmation, then the restore in the
    /// background.
    void menuRestoreLayout(const platform::MenuItem& item);

    /// The three lists as they are on disk now. Any thread.
    static Lists read(const SavedWorkspaceStore& store, const LayoutHistory& history);

  private:
    void complete(platform::Menu& submenu, const Lists& lists);
    /// Runs the request on the user-initiated global queue; a refusal is shown as `failure`
    /// with the response's error or `fallback`.
    void runInBackground(OrvaneCommand command, std::string failure, std::string fallback);
    void alert(std::string message, std::string informative);

    LayoutsPort port_;
    platform::Runtime& runtime_;
    platform::SystemUI& ui_;
    std::shared_ptr<LayoutHistoryMenu> history_;
};

}  // namespace orvane
