#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Daemon/TabActions/TabActionsPort.h"
#include "Platform.h"

namespace orvane {

class AppPinsWindowController;
class OverlayServices;
class RequestTable;
class TabBarOverlayManager;

/// The tab bars' group button and context menu, and the App Pins window they and the status
/// menu open: closing a group (asking first), moving, pinning, centring and floating a
/// tab's window. One for the life of the daemon; its closures hold it weakly. Main thread.
class TabActions : public std::enable_shared_from_this<TabActions> {
  public:
    /// `platform` must outlive it.
    TabActions(TabActionsPort port, platform::Platform& platform);

    /// Routes its commands to `serving`; null: the routes' shapes only.
    static void registerRoutes(RequestTable& table, TabActions* serving);

    /// The group button of every bar asks `confirmCloseGroup`.
    void connectCloseGroup(TabBarOverlayManager& tabBars);
    /// Every action of the bars' context menu.
    void wireContextMenu(TabBarOverlayManager& tabBars);
    /// Makes the App Pins window's controller; its window is made on the first showing.
    void startAppPins(OverlayServices& overlays);

    /// Closes the pane's tabs, asking first when it holds more than one and the user has
    /// not said "Don't ask again"; "Cancel" focuses the pane's shown tab again.
    void confirmCloseGroup(const std::string& paneID);
    /// Asks every window of the pane to close, in tab order, without checks between.
    void closeGroup(const std::string& paneID);
    /// Pins the application (moving its open windows) or removes its pins, then refreshes
    /// the App Pins window on a later main-queue turn.
    void pinApp(const std::string& bundleID, const std::string& name,
                const std::string& workspaceID);
    void unpinApp(const std::string& bundleID);
    /// Puts back the centred tiled pane that holds the window; without one, the first
    /// display's centred tiled pane.
    void putBackCentred(uint32_t windowID);
    /// Hides a shown Overview and shows the App Pins window; nothing before it was made.
    void showAppPins();

    /// Null before `startAppPins` (always when headless).
    AppPinsWindowController* appPins() const { return appPins_.get(); }

  private:
    void refreshAppPinsLater();

    TabActionsPort port_;
    platform::Platform& platform_;
    std::shared_ptr<AppPinsWindowController> appPins_;
};

}  // namespace orvane
