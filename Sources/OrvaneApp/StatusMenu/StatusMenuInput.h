#pragma once

#include <functional>
#include <string>

#include "Processes.h"
#include "Runtime.h"

namespace orvane {

/// Lets a program stand in for the user of the status menu (the paused one, or the managing
/// daemon's with its interface): with ORVANE_STATUS_MENU_INPUT=stdin, every line read from
/// standard input is the path of a status-menu item to choose, titles joined by " > "
/// ("Workspaces > New Workspace"), as a click on it would. Only the menu's own items can be
/// reached this way.
struct StatusMenuInput {
    /// Whether the environment asks for it.
    static bool requested(platform::Processes& processes);

    /// Reads item paths from standard input on a thread of its own and hands each to `choose`
    /// on the main queue. The thread ends at the end of the input; it touches nothing but the
    /// descriptor and the main queue.
    static void readFromStandardInput(platform::Runtime& runtime,
                                      std::function<void(const std::string& path)> choose);
    /// When the environment asks for it, the reading is posted to the main queue, behind
    /// what is queued there now (the menu's installation).
    static void postIfRequested(platform::Processes& processes, platform::Runtime& runtime,
                                std::function<void(const std::string& path)> choose);
};

}  // namespace orvane
