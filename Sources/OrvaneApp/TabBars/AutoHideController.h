#pragma once

#include <map>
#include <memory>
#include <string>

#include "Concurrency/WorkItem.h"
#include "Subscription.h"
#include "TabBars/OverlayServices.h"
#include "View.h"

namespace orvane {

class TabBarOverlayManager;

/// Hides the auto-hidden bars of one manager: each waits above its place until the pointer
/// touches a 3-point strip along the top of that place, slides down, and slides away 0.45 s
/// after the pointer has left the bar and a 12-point band above and below it. Never while a
/// tab is being dragged. Main thread only; every timer, work item and animation holds it
/// weakly.
class AutoHideController : public std::enable_shared_from_this<AutoHideController> {
  public:
    using Panel = std::shared_ptr<platform::Window>;

    struct Entry {
        Panel panel;
        Panel hotZone;
        /// Where the bar sits when shown, in screen space.
        platform::ScreenRect barFrame;
        bool revealed = false;
    };

    static constexpr double stripHeight = 3;
    static constexpr double hideDelay = 0.45;
    static constexpr double watchInterval = 0.2;
    static constexpr double band = 12;
    static constexpr double slideDuration = 0.18;

    static std::shared_ptr<AutoHideController> create(std::weak_ptr<TabBarOverlayManager> manager,
                                                      OverlayServices& services);

    /// The bar's view inside the frosted holder that becomes the panel's content.
    std::shared_ptr<ui::View> wrap(std::shared_ptr<ui::View> barView, const std::string& paneID);
    /// Starts managing the pane's bar, or takes its new frame (keeping panels and state).
    void attach(const std::string& paneID, const Panel& panel,
                const platform::ScreenRect& barFrame);
    void detach(const std::string& paneID);
    void reveal(const std::string& paneID);
    void scheduleHide(const std::string& paneID);
    void cancelHide(const std::string& paneID);
    void checkPointer(const std::string& paneID);
    void position(const std::string& paneID, bool revealed, bool animated);

    const std::map<std::string, Entry>& entries() const { return entries_; }
    bool hasPendingHide(const std::string& paneID) const { return pendingHide_.count(paneID) > 0; }
    bool isWatching(const std::string& paneID) const { return watchers_.count(paneID) > 0; }

  private:
    struct Token {};

  public:
    AutoHideController(Token, std::weak_ptr<TabBarOverlayManager> manager,
                       OverlayServices& services)
        : manager_(std::move(manager)), services_(services) {}

  private:
    std::weak_ptr<TabBarOverlayManager> manager_;
    OverlayServices& services_;
    std::map<std::string, Entry> entries_;
    std::map<std::string, std::shared_ptr<WorkItem>> pendingHide_;
    std::map<std::string, platform::Subscription> watchers_;
};

}  // namespace orvane
