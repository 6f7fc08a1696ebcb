#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Alert.h"
#include "History/LayoutHistoryPreview.h"
#include "History/LayoutMenuText.h"
#include "Menu.h"
#include "Runtime.h"
#include "StatusMenu/LayoutsPort.h"
#include "SystemUI.h"

namespace orvane {

/// The status menu's "Undo Layout Change" submenu and the careful road back to one history
/// entry: the entry is previewed off the main thread, confirmed in an alert that shows what
/// would move, and only then restored, under the model lock and behind the restoring cover,
/// after the live desktop was itself archived as "before restore". Unlike every other menu
/// item it runs no command: the preview's check, the undo point and the installation must
/// happen in one hold of the lock.
///
/// Reaches the daemon through its port: once the daemon is gone nothing happens. Menu objects and
/// alerts on the main thread only; the preview and the commit run on the user-initiated global
/// queue.
class LayoutHistoryMenu : public std::enable_shared_from_this<LayoutHistoryMenu> {
  public:
    struct Services {
        platform::Runtime& runtime;
        platform::SystemUI& ui;
        /// The main screen's visible size; none without a main screen.
        std::function<std::optional<LayoutMenuText::Size>()> visibleScreen;
        /// The diagrams of the preview's rows at that size, for the confirmation; empty or
        /// null: the confirmation has none.
        std::function<std::shared_ptr<platform::AlertAccessory>(
            const std::vector<LayoutHistoryPreview::Row>& rows, LayoutMenuText::Size size)>
            accessory;
    };

    LayoutHistoryMenu(LayoutsPort port, Services services);

    /// Adds "Undo Layout Change" last to `menu`, one item per entry name (newest first, as
    /// given), or the disabled "No Changes Yet".
    void addLayoutHistoryItem(platform::Menu& menu, const std::vector<std::string>& names);
    /// The action of an entry's item: preview, confirmation, commit, failure alert.
    void menuRestoreHistory(const platform::MenuItem& item);
    /// The modal confirmation; true only when "Restore Layout" answered it.
    bool confirmLayoutPreview(const LayoutHistoryPreview& preview, const std::string& entry);
    /// Restores a confirmed preview; the text to show when it was refused. Never on the main
    /// thread: it holds the model lock while the cover is being put up there.
    std::optional<std::string> commitLayoutPreview(const LayoutHistoryPreview& preview,
                                                   const std::string& entry);

  private:
    void alert(std::string message, std::string informative);

    LayoutsPort port_;
    Services services_;
};

}  // namespace orvane
