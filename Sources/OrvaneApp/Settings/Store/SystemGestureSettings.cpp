/*
 * Moves the trackpad swipe settings between the system and the program and reports the result.
 * Each operation is a closure on one serial queue, which gets a fresh store and ownership object,
 * runs, and is followed by two system tools if a value was written. The outcome is then published
 * on the main queue. The ownership logic reaches the stored values through the store, which maps
 * its keys to domains, keeps the journal and reads back what it writes. Failures travel as
 * returned outcomes, and the status receives them as a fixed text.
 */
#include "Settings/Store/SystemGestureSettings.h"

#include <utility>

namespace orvane {

namespace {

using Key = GestureOwnership::Key;
using Value = GestureOwnership::Value;
using Host = platform::GestureDomains::Host;
template <class T>
using Outcome = GestureOwnership::Outcome<T>;

// Holds a view and owns nothing, so the name must stay alive for the whole run, as a literal does.
struct DomainName {
    std::string_view application;
    Host host;
};

// Reading, writing and synchronizing all take their domain and host from here. They have to agree:
// a value written for the current host would not be found by a read for any host.
DomainName domainName(SystemGestureSettings::Preferences::Domain domain) {
    using Domain = SystemGestureSettings::Preferences::Domain;
    switch (domain) {
        case Domain::trackpad:
            return {"com.apple.AppleMultitouchTrackpad", Host::any};
        case Domain::bluetoothTrackpad:
            return {"com.apple.driver.AppleBluetoothMultitouch.trackpad", Host::any};
        case Domain::global:
            return {platform::GestureDomains::anyApplication, Host::current};
        case Domain::dock:
            break;
    }
    return {"com.apple.dock", Host::any};
}

/// A stored value as the takeover sees it: booleans and integers, everything else (a
/// floating-point number above all) readable but never written.
Value valueOf(const std::optional<platform::PlistValue>& stored) {
    // Absence is a value of its own, distinct from false and 0, so that writing it back can remove
    // the key.
    if (!stored) return Value::unset();
    // The boolean is asked for first, so a value that answers to both kinds is kept as a boolean.
    if (auto flag = stored->boolean()) return Value::boolean(*flag);
    if (auto number = stored->integer()) return Value::integer(*number);
    return Value::unsupported();
}

/// Whether a stored value is a number whose truth value is true.
bool isTrueNumber(const std::optional<platform::PlistValue>& stored) {
    // The setting may be held as a boolean or as a number: true, 1 and 0.5 count as on, while an
    // absent value, false and 0 do not.
    if (!stored) return false;
    if (auto flag = stored->boolean()) return *flag;
    if (auto number = stored->number()) return *number != 0;
    return false;
}

}  // namespace

// ---- Status -----------------------------------------------------------------------------

SystemGestureSettings::Status::Status() : observers_(std::make_shared<Observers>()) {}

void SystemGestureSettings::Status::setBusy(bool busy) {
    busy_ = busy;
    notify();
}

// Also ends the busy state. All three fields are set before anyone is told, so an observer sees
// them together; an absent error clears the earlier one.
void SystemGestureSettings::Status::publish(bool enabled, std::optional<std::string> error) {
    enabled_ = enabled;
    error_ = std::move(error);
    busy_ = false;
    notify();
}

// The subscription holds the observer table weakly, so it may outlive the status; ending it then
// does nothing. Numbers only count up, so ending one subscription does not remove another.
platform::Subscription SystemGestureSettings::Status::observe(std::function<void()> changed) {
    const std::uint64_t id = observers_->nextID++;
    observers_->byID.emplace(id, std::move(changed));
    return platform::Subscription([weak = std::weak_ptr<Observers>(observers_), id] {
        if (auto observers = weak.lock()) observers->byID.erase(id);
    });
}

void SystemGestureSettings::Status::notify() {
    // A copy: an observer may end its own or another's subscription.
    auto observers = observers_->byID;
    // The loop walks the copy, so an observer added during the round is first called in the next
    // one.
    for (const auto& [id, changed] : observers) changed();
}

// ---- Preferences ------------------------------------------------------------------------

SystemGestureSettings::Preferences::Preferences(platform::Preferences& own,
                                                platform::GestureDomains& domains, bool refresh)
    : own_(own), domains_(domains), refresh_(refresh) {}

// The fault's number is the index into the names, so their order must follow the enumerators of
// Fault.
GestureOwnership::Error SystemGestureSettings::Preferences::error(Fault fault) {
    static constexpr std::string_view names[] = {"synchronize", "invalid", "verification"};
    return {GestureOwnership::Error::Origin::store,
            std::string(names[static_cast<std::size_t>(fault)])};
}

// The two trackpad domains use the same pair of names, so the domain is what tells the built-in
// trackpad's values from the Bluetooth one's.
auto SystemGestureSettings::Preferences::location(Key key) -> Location {
    switch (key) {
        case Key::vertical:
            return {Domain::trackpad, "TrackpadFourFingerVertSwipeGesture"};
        case Key::horizontal:
            return {Domain::trackpad, "TrackpadFourFingerHorizSwipeGesture"};
        case Key::bluetoothVertical:
            return {Domain::bluetoothTrackpad, "TrackpadFourFingerVertSwipeGesture"};
        case Key::bluetoothHorizontal:
            return {Domain::bluetoothTrackpad, "TrackpadFourFingerHorizSwipeGesture"};
        case Key::globalVertical:
            return {Domain::global, "com.apple.trackpad.fourFingerVertSwipeGesture"};
        case Key::globalHorizontal:
            return {Domain::global, "com.apple.trackpad.fourFingerHorizSwipeGesture"};
        case Key::threeVertical:
            return {Domain::global, "com.apple.trackpad.threeFingerVertSwipeGesture"};
        case Key::threeHorizontal:
            return {Domain::global, "com.apple.trackpad.threeFingerHorizSwipeGesture"};
        case Key::missionControl:
            return {Domain::dock, "showMissionControlGestureEnabled"};
        case Key::expose:
            break;
    }
    return {Domain::dock, "showAppExposeGestureEnabled"};
}

Outcome<void> SystemGestureSettings::Preferences::sync(Domain domain) {
    const DomainName name = domainName(domain);
    if (!domains_.synchronize(name.application, name.host))
        return Failure{error(Fault::synchronize)};
    return {};
}

std::optional<platform::PlistValue> SystemGestureSettings::Preferences::get(Domain domain,
                                                                            std::string_view name) {
    const DomainName where = domainName(domain);
    return domains_.copyValue(where.application, where.host, name);
}

bool SystemGestureSettings::Preferences::set(Domain domain, std::string_view name,
                                             std::optional<platform::PlistValue> value) {
    const DomainName where = domainName(domain);
    return domains_.setValue(where.application, where.host, name, std::move(value));
}

Outcome<std::optional<GesturePreferences::Bytes>> SystemGestureSettings::Preferences::load() {
    // With refresh off, as ownsSwipes uses it, the journal is read without synchronizing first.
    if (refresh_ && !own_.synchronize(platform::Preferences::ownDomain))
        return Failure{error(Fault::synchronize)};
    auto stored = own_.get(platform::Preferences::ownDomain, journal_);
    // No journal is a success without bytes. A stored value that is not data is an error instead,
    // so that it is not mistaken for a missing journal.
    if (!stored) return std::optional<Bytes>{};
    if (auto data = stored->data()) return std::optional<Bytes>{*data};
    return Failure{error(Fault::invalid)};
}

// Success means that the journal was written, synchronized and read back with the same bytes.
Outcome<void> SystemGestureSettings::Preferences::save(const Bytes& data) {
    own_.set(platform::Preferences::ownDomain, journal_, platform::PlistValue{data});
    if (!own_.synchronize(platform::Preferences::ownDomain))
        return Failure{error(Fault::synchronize)};
    auto readBack = load();
    if (!readBack) return Failure{readBack.error()};
    // The outcome holds an optional: the first dereference reaches the optional, the second its
    // bytes.
    if (!*readBack || **readBack != data) return Failure{error(Fault::verification)};
    return {};
}

// Unlike save, this does not read the value back; a successful synchronize is enough.
Outcome<void> SystemGestureSettings::Preferences::setAsideUnreadable(const Bytes& data) {
    own_.set(platform::Preferences::ownDomain, unreadableJournalKey, platform::PlistValue{data});
    if (!own_.synchronize(platform::Preferences::ownDomain))
        return Failure{error(Fault::synchronize)};
    return {};
}

Outcome<Value> SystemGestureSettings::Preferences::read(Key key) {
    const Location where = location(key);
    if (refresh_) {
        if (auto synced = sync(where.domain); !synced) return Failure{synced.error()};
    }
    return valueOf(get(where.domain, where.key));
}

Outcome<void> SystemGestureSettings::Preferences::write(const Value& value, Key key) {
    const Location where = location(key);
    // Stays empty for an unset value, which makes the call to set a removal. An unsupported value
    // would also leave it empty, so it is refused before it could delete the key.
    std::optional<platform::PlistValue> stored;
    if (auto flag = std::get_if<Value::Boolean>(&value.held)) {
        stored = platform::PlistValue{flag->value};
    } else if (auto number = std::get_if<Value::Integer>(&value.held)) {
        stored = platform::PlistValue{number->value};
    } else if (value == Value::unsupported()) {
        return Failure{error(Fault::invalid)};
    }
    if (!set(where.domain, where.key, stored)) {
        // A desktop that keeps no such value: removing it leaves the system's default, which
        // is what removing means; any other value cannot be kept.
        if (value == Value::unset()) return {};
        return Failure{error(Fault::synchronize)};
    }
    // Marked before the synchronize and the read-back: if either fails, the value may still have
    // changed, and perform must run the tools that make the system notice.
    changed_ = true;
    if (auto synced = sync(where.domain); !synced) return synced;
    auto readBack = read(key);
    if (!readBack) return Failure{readBack.error()};
    // If 2 was written and 0 comes back, the write counts as failed even though every call
    // succeeded.
    if (*readBack != value) return Failure{error(Fault::verification)};
    return {};
}

// One trackpad with the setting on is enough, and the search stops there. A failed synchronize
// before that is an error and not a "no". The domains are synchronized here whatever the refresh
// flag says.
Outcome<bool> SystemGestureSettings::Preferences::drag() {
    for (Domain domain : {Domain::trackpad, Domain::bluetoothTrackpad}) {
        if (auto synced = sync(domain); !synced) return Failure{synced.error()};
        if (isTrueNumber(get(domain, threeFingerDragKey))) return true;
    }
    return false;
}

// ---- The operations ---------------------------------------------------------------------

SystemGestureSettings::SystemGestureSettings(Services services)
    : shared_(std::make_shared<Shared>(Shared{services, std::make_shared<Status>()})) {}

Scheduler& SystemGestureSettings::queue() {
    // Made at first use, and call_once keeps two threads from making two queues, which would break
    // the one-at-a-time order of the operations.
    std::call_once(queueMade_, [this] {
        queue_ = shared_->services.runtime.serialQueue(queueLabel, QualityOfService::unspecified);
    });
    return *queue_;
}

void SystemGestureSettings::start() {
    // The closure keeps the shared state alive rather than this object, so queued work stays valid
    // after the object is gone.
    queue().async([shared = shared_] {
        perform(*shared, [](Preferences& store, const GestureOwnership& ownership) {
            // The drag check is passed as a function, so start on the ownership object decides
            // whether it runs.
            return ownership.start([&store] { return store.drag(); });
        });
    });
}

// Waits until quitting has run. The queue is serial, so operations queued earlier finish first;
// the status itself is still published later, on the main queue.
void SystemGestureSettings::shutdown() {
    auto shared = shared_;
    const bool ran = queue().sync([shared] {
        perform(*shared,
                [](Preferences&, const GestureOwnership& ownership) { return ownership.quit(); });
    });
    // Only a call from the queue itself finds it busy with the caller: nothing to wait for.
    (void)ran;
}

void SystemGestureSettings::giveFourFingerSwipesToSystem(bool give) {
    queue().async([shared = shared_, give] {
        perform(*shared, [give](Preferences& store, const GestureOwnership& ownership) {
            if (give) return ownership.release();
            // Claiming depends on the drag setting. If it cannot be read, the operation ends here
            // and claim is not called; giving the swipes back needs no such check.
            auto drag = store.drag();
            // The type is spelled out because the lambda's return type is deduced, and every
            // return must give the same one.
            if (!drag) return Outcome<void>{Failure{drag.error()}};
            return ownership.claim(*drag);
        });
    });
}

// Runs on the caller's thread and not on the queue, with a store that does not synchronize before
// it reads.
Outcome<bool> SystemGestureSettings::ownsSwipes() const {
    const Services& services = shared_->services;
    return GestureOwnership(std::make_shared<Preferences>(services.own, services.domains, false))
        .enabled();
}

// The steps after the body run even when it failed, since it may have written some values before
// it stopped.
void SystemGestureSettings::perform(const Shared& shared, const Body& body) {
    const Services& services = shared.services;
    auto store = std::make_shared<Preferences>(services.own, services.domains, true);
    const GestureOwnership ownership(store);
    std::optional<std::string> text;
    if (auto done = body(*store, ownership); !done) {
        // The log gets the detailed description, the status only the fixed text.
        services.ui.systemLog("Tindra: gesture preferences: " + done.error().description);
        text = failureText;
    }
    if (store->changed()) {
        // Both run, the second whatever the first gave.
        const bool activated = run(services.processes, activateSettingsPath, {"-u"});
        const bool restarted = run(services.processes, killallPath, {"Dock"});
        // A failure of the operation itself keeps its text; the refresh text is used only when the
        // tools were what failed.
        if (!text && !(activated && restarted)) text = refreshFailureText;
    }
    // Asked after the body, so the status shows the state that resulted and not the one requested.
    // A failed read counts as not enabled.
    auto selected = ownership.selected();
    const bool enabled = selected.ok() && *selected;
    // The closure owns a share of the status, which therefore lives until the result is published.
    services.runtime.mainQueue().async(
        [status = shared.status, enabled, text] { status->publish(enabled, text); });
}

bool SystemGestureSettings::run(platform::Processes& processes, const char* path,
                                const std::vector<std::string>& arguments) {
    auto outcome = processes.runToExitWithin(path, arguments, toolTimeLimit);
    // A tool that could not be run, that exceeded the time limit or that ended with another status
    // counts as failed.
    return outcome.ok() && !outcome->timedOut && outcome->status == platform::ExitStatus{false, 0};
}

}  // namespace orvane
