#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Concurrency/Scheduler.h"
#include "MotionPreference.h"

namespace orvane::platform {

/// Reduce motion as GTK publishes it over XSETTINGS: the integer `Gtk/EnableAnimations` of
/// the manager that owns `_XSETTINGS_S<screen>` (gnome-settings-daemon, xfsettingsd,
/// xsettingsd), 0 meaning reduce motion. Follows the manager's changes to the setting, a
/// manager that starts, goes or is replaced; without a manager, or without the setting,
/// motion plays. Runs on a connection and a thread of its own.
class X11MotionPreference final : public MotionPreference {
  public:
    static constexpr const char* settingName = "Gtk/EnableAnimations";

    /// None when the display cannot be reached or lacks XFixes. `mainQueue` outlives this.
    static std::unique_ptr<X11MotionPreference> open(const std::string& display,
                                                     Scheduler& mainQueue);
    ~X11MotionPreference() override;
    X11MotionPreference(const X11MotionPreference&) = delete;
    X11MotionPreference& operator=(const X11MotionPreference&) = delete;

    bool reduceMotion() const override { return reduceMotion_.load(); }
    Subscription observe(std::function<void(bool)> changed) override;

  private:
    explicit X11MotionPreference(Scheduler& mainQueue);
    void run();
    /// Reads the setting again and tells the observers when it changed.
    void reread();
    /// Finds the manager, watches it and reads its setting: whether motion is reduced.
    bool readSetting();

    Scheduler& mainQueue_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t selection_ = XCB_NONE, settings_ = XCB_NONE;
    std::uint8_t xfixesEvent_ = 0;
    xcb_window_t manager_ = XCB_NONE;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<bool> reduceMotion_{false};

    /// Shared with the posted notices, which may run after this object went.
    struct Observers {
        std::mutex mutex;
        std::uint64_t next = 0;
        std::map<std::uint64_t, std::function<void(bool)>> byID;
    };
    std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
};

}  // namespace orvane::platform
