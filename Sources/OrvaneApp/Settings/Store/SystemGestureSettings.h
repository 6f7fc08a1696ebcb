#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Concurrency/Scheduler.h"
#include "GestureDomains.h"
#include "Gestures/GestureOwnership.h"
#include "Gestures/GesturePreferences.h"
#include "Preferences.h"
#include "Processes.h"
#include "Runtime.h"
#include "Subscription.h"
#include "SystemUI.h"

namespace orvane {

/// The platform side of taking the system's four-finger gestures over: the store that maps
/// each gesture key to the system's preference domain and keeps the ownership record in the
/// program's own preferences, a serial queue that runs the ownership operations one at a
/// time, the refresh of the system's gestures after an operation that wrote any of them, and
/// the `Status` the settings page shows.
///
/// The controller makes one at launch (also headless, for `ownsSwipes`), calls `start` once
/// its interface is up and `shutdown` when it quits; a headless controller calls neither.
/// The queue is made at its first use, so a headless run starts no thread for it.
class SystemGestureSettings {
  public:
    static constexpr const char* queueLabel = "com.kelvora.orvane.gesturePreferences";
    /// The ownership record's key in the program's own preferences.
    static constexpr const char* journalKey = "OrvaneGestureOwnership.v1";
    /// Where a record that cannot be decoded is kept when the user's give-back replaces it.
    static constexpr const char* unreadableJournalKey = "OrvaneGestureOwnership.v1.unreadable";
    static constexpr const char* failureText =
        "Couldn\u2019t update all gestures. Restart Tindra to retry recovery.";
    static constexpr const char* refreshFailureText =
        "Log out and back in to refresh the desktop\u2019s gestures.";
    static constexpr const char* activateSettingsPath =
        "/System/Library/PrivateFrameworks/SystemAdministration.framework/Resources/"
        "activateSettings";
    static constexpr const char* killallPath = "/usr/bin/killall";
    /// A refresh tool still running after this long is ended and its run counts as failed:
    /// a hung tool must not keep the shutdown from bringing parked windows back.
    static constexpr std::chrono::seconds toolTimeLimit{10};

    struct Services {
        /// The program's own preferences: the ownership record.
        platform::Preferences& own;
        platform::GestureDomains& domains;
        platform::Processes& processes;
        platform::Runtime& runtime;
        platform::SystemUI& ui;
    };

    /// What the settings page shows of the takeover: its toggle's state, whether an operation
    /// is pending (the toggle is disabled meanwhile) and the text of the last failure. Main
    /// thread only.
    class Status {
      public:
        Status();
        bool busy() const { return busy_; }
        bool enabled() const { return enabled_; }
        const std::optional<std::string>& error() const { return error_; }

        /// The settings page's, just before it asks for a change.
        void setBusy(bool busy);
        /// An operation's outcome: `enabled`, then `error` (none clears an earlier text),
        /// then `busy` false; the observers hear of it once.
        void publish(bool enabled, std::optional<std::string> error);
        /// Called after every change, until the subscription ends.
        platform::Subscription observe(std::function<void()> changed);

      private:
        struct Observers {
            std::map<std::uint64_t, std::function<void()>> byID;
            std::uint64_t nextID = 0;
        };
        void notify();

        bool busy_ = true;
        bool enabled_ = false;
        std::optional<std::string> error_;
        std::shared_ptr<Observers> observers_;
    };

    /// The store of one operation or check: the gesture keys in the system's domains, the
    /// record in the program's own. Made afresh each time.
    class Preferences final : public GesturePreferences {
      public:
        /// The store's own failures, logged by their case names.
        enum class Fault { synchronize, invalid, verification };
        enum class Domain { trackpad, bluetoothTrackpad, global, dock };
        struct Location {
            Domain domain;
            std::string_view key;
        };
        static Location location(Key key);
        static constexpr const char* threeFingerDragKey = "TrackpadThreeFingerDrag";

        /// `refresh`: synchronise a domain before every read of it (the queue's operations);
        /// without it, reads are answered from what the process has cached (the checks at
        /// each four-finger contact).
        Preferences(platform::Preferences& own, platform::GestureDomains& domains, bool refresh);

        Outcome<std::optional<Bytes>> load() override;
        Outcome<void> save(const Bytes& data) override;
        Outcome<Value> read(Key key) override;
        Outcome<void> write(const Value& value, Key key) override;
        Outcome<void> setAsideUnreadable(const Bytes& data) override;
        /// Whether three-finger drag is on for the built-in or the Bluetooth trackpad; both
        /// domains are synchronised first, whatever `refresh` says.
        Outcome<bool> drag();

        /// Whether a write got as far as writing (whether it then succeeded or not).
        bool changed() const { return changed_; }
        static GestureOwnership::Error error(Fault fault);

      private:
        Outcome<void> sync(Domain domain);
        std::optional<platform::PlistValue> get(Domain domain, std::string_view name);
        /// False when the domain keeps no values: nothing was written.
        bool set(Domain domain, std::string_view name, std::optional<platform::PlistValue> value);

        platform::Preferences& own_;
        platform::GestureDomains& domains_;
        const bool refresh_;
        bool changed_ = false;
        const std::string journal_ = journalKey;
    };

    explicit SystemGestureSettings(Services services);
    SystemGestureSettings(const SystemGestureSettings&) = delete;
    SystemGestureSettings& operator=(const SystemGestureSettings&) = delete;

    /// Settles the record the previous run left, on the queue; returns at once. Once, at
    /// launch, main thread.
    void start();
    /// Gives the gestures back on the queue, after every operation submitted before, and
    /// returns when that is done and the system refreshed. At quit.
    void shutdown();
    /// The settings toggle: true gives the swipes to the system for good, false takes them
    /// over. On the queue; returns at once. The caller sets `status().setBusy(true)` first.
    void giveFourFingerSwipesToSystem(bool give);
    /// Whether this program may act on four-finger swipes now. On the caller's thread, beside
    /// the queue; reads only what the process has cached (the record and two keys), so it is
    /// cheap enough for every four-finger contact. A failure means no.
    GestureOwnership::Outcome<bool> ownsSwipes() const;

    Status& status() { return *shared_->status; }

  private:
    /// What the queued operations use; they may outlive nothing but the queue.
    struct Shared {
        Services services;
        std::shared_ptr<Status> status;
    };
    using Body =
        std::function<GestureOwnership::Outcome<void>(Preferences&, const GestureOwnership&)>;
    static void perform(const Shared& shared, const Body& body);
    /// Runs the tool to its end (at most `toolTimeLimit`); whether it exited with status 0.
    static bool run(platform::Processes& processes, const char* path,
                    const std::vector<std::string>& arguments);
    Scheduler& queue();

    std::shared_ptr<Shared> shared_;
    std::once_flag queueMade_;
    std::shared_ptr<Scheduler> queue_;
};

}  // namespace orvane
