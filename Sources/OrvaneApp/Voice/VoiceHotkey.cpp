/*
 * Turns raw modifier events into hold, double tap and cancel events for one callback. `start`
 * installs monitors that feed `flagsChanged`, which tracks the talk key's presses and releases and
 * arms a timer that reports a hold. A press also begins a second watch over clicks, keys and
 * scrolling, whose events reach `otherInput` and spoil the press; it ends some time after the
 * release. Both paths share `isDown_`, `holding_`, `interrupted_` and `lastTapAt_`, and `holding_`
 * is cleared before an end or a cancel of the hold is sent.
 */
#include "Voice/VoiceHotkey.h"

#include <cstdio>

#include "Diagnostics/InputTrace.h"

namespace orvane {

using platform::InputEvent;

std::string_view VoiceHotkey::name(Event event) {
    switch (event) {
        case Event::holdBegan:
            return "holdBegan";
        case Event::holdEnded:
            return "holdEnded";
        case Event::doubleTapped:
            return "doubleTapped";
        case Event::cancelled:
            return "cancelled";
    }
    return "cancelled";
}

std::shared_ptr<VoiceHotkey> VoiceHotkey::make(platform::EventMonitors& monitors,
                                               platform::Runtime& runtime,
                                               platform::Preferences& preferences,
                                               std::function<void(Event)> onEvent) {
    return std::make_shared<VoiceHotkey>(Token{}, monitors, runtime, preferences,
                                         std::move(onEvent));
}

VoiceHotkey::VoiceHotkey(Token, platform::EventMonitors& monitors, platform::Runtime& runtime,
                         platform::Preferences& preferences, std::function<void(Event)> onEvent)
    : monitorSource_(monitors),
      runtime_(runtime),
      preferences_(preferences),
      onEvent_(std::move(onEvent)) {}

VoiceHotkey::~VoiceHotkey() {
    if (holdTimer_) holdTimer_->cancel();
    if (stopWatchingTimer_) stopWatchingTimer_->cancel();
}

// A missing value and one that is not a string are both passed on as none. `raw` is a view, so
// `stored` has to stay in scope until the call is done.
VoiceTrigger VoiceHotkey::currentTrigger(platform::Preferences& preferences) {
    std::optional<std::string_view> raw;
    const auto stored = preferences.get(platform::Preferences::ownDomain, voiceTriggerPreference);
    if (stored && stored->string()) raw = *stored->string();
    return storedVoiceTrigger(raw);
}

void VoiceHotkey::setCurrentTrigger(platform::Preferences& preferences, VoiceTrigger trigger) {
    preferences.set(platform::Preferences::ownDomain, voiceTriggerPreference,
                    platform::PlistValue{std::string(rawValue(trigger))});
}

// The code tells which key an event is about, the bit whether that key is down after it. `off` has
// neither, which makes `flagsChanged` ignore every event.
std::optional<std::pair<std::uint16_t, std::uint32_t>> VoiceHotkey::key(VoiceTrigger trigger) {
    namespace D = platform::DeviceModifier;
    switch (trigger) {
        case VoiceTrigger::rightCommand:
            return std::pair<std::uint16_t, std::uint32_t>{54, D::rightCommand};
        case VoiceTrigger::rightOption:
            return std::pair<std::uint16_t, std::uint32_t>{61, D::rightOption};
        case VoiceTrigger::rightControl:
            return std::pair<std::uint16_t, std::uint32_t>{62, D::rightControl};
        case VoiceTrigger::off:
            return std::nullopt;
    }
    return std::nullopt;
}

// Stops first, so a second `start` does not leave two sets of monitors reporting each press twice.
// A monitor that can't be added is left out and the other still works.
void VoiceHotkey::start() {
    stop();
    std::weak_ptr<VoiceHotkey> weak = weak_from_this();
    const auto mask = platform::maskOf(InputEvent::Type::flagsChanged);
    if (auto global = monitorSource_.addGlobalMonitor(mask, [weak](const InputEvent& event) {
            if (auto self = weak.lock()) self->flagsChanged(event);
        }))
        monitors_.push_back(std::move(*global));
    if (auto local = monitorSource_.addLocalMonitor(
            mask, [weak](const InputEvent& event) -> std::optional<InputEvent> {
                if (auto self = weak.lock()) self->flagsChanged(event);
                return event;
            }))
        monitors_.push_back(std::move(*local));
}

void VoiceHotkey::stop() {
    monitors_.clear();
    stopWatchingOtherInput();
    invalidateHoldTimer();
}

// Cancels a pending end of the watch even when the monitors already run, or the countdown from an
// earlier release could cut short the watch just asked for.
void VoiceHotkey::watchOtherInput() {
    if (stopWatchingTimer_) stopWatchingTimer_->cancel();
    stopWatchingTimer_.reset();
    if (!otherMonitors_.empty()) return;
    std::weak_ptr<VoiceHotkey> weak = weak_from_this();
    if (auto global = monitorSource_.addGlobalMonitor(otherInputMask, [weak](const InputEvent& e) {
            if (auto self = weak.lock()) self->otherInput(e);
        }))
        otherMonitors_.push_back(std::move(*global));
    if (auto local = monitorSource_.addLocalMonitor(
            otherInputMask, [weak](const InputEvent& e) -> std::optional<InputEvent> {
                if (auto self = weak.lock()) self->otherInput(e);
                return e;
            }))
        otherMonitors_.push_back(std::move(*local));
}

void VoiceHotkey::stopWatchingOtherInput() {
    if (stopWatchingTimer_) stopWatchingTimer_->cancel();
    stopWatchingTimer_.reset();
    otherMonitors_.clear();
}

// Waits, then asks `keepWatching`; while that answers true it asks again every second. If the key
// is down when the timer fires, nothing is rescheduled, because the release starts a new
// countdown.
void VoiceHotkey::stopWatchingOtherInputSoon(double seconds) {
    if (stopWatchingTimer_) stopWatchingTimer_->cancel();
    std::weak_ptr<VoiceHotkey> weak = weak_from_this();
    stopWatchingTimer_ = runtime_.mainQueue().asyncAfter(delayFromSeconds(seconds), [weak] {
        auto self = weak.lock();
        if (!self || self->isDown_) return;
        if (self->keepWatching && self->keepWatching())
            self->stopWatchingOtherInputSoon(recheck);
        else
            self->stopWatchingOtherInput();
    });
}

void VoiceHotkey::invalidateHoldTimer() {
    if (holdTimer_) holdTimer_->cancel();
    holdTimer_.reset();
}

void VoiceHotkey::send(Event event) {
    if (onEvent_) onEvent_(event);
}

// The trigger is read from the preferences on each event, so a changed talk key works without a
// restart of the monitors.
void VoiceHotkey::flagsChanged(const InputEvent& event) {
    const auto trigger = key(currentTrigger(preferences_));
    if (!trigger) return;
    if (event.keyCode != trigger->first) {
        // Another modifier while the talk key is down spoils the press.
        if (!isDown_) return;
        // Marks the press as spoiled, so the pending hold is dropped and the later release does
        // not count as a tap.
        interrupted_ = true;
        invalidateHoldTimer();
        if (holding_) {
            holding_ = false;
            send(Event::cancelled);
        }
        return;
    }
    const bool pressed = (event.modifiers & trigger->second) != 0;
    // Logged ahead of the repeat test, so the trace also has events that leave the key's state as
    // it was.
    InputTrace::shared().log([&] {
        char line[96];
        std::snprintf(line, sizeof line, "voice key code=%d flags=0x%llx held=%d down=%d",
                      event.keyCode, static_cast<unsigned long long>(event.modifiers),
                      pressed ? 1 : 0, isDown_ ? 1 : 0);
        return std::string(line);
    });
    // Only a change of state goes on; a repeated report of the same state would otherwise restart
    // the hold timer or count as a second release.
    if (pressed == isDown_) return;
    if (pressed) {
        watchOtherInput();
        isDown_ = true;
        // Measured from the release of the first tap to this press: a release at 10.00 and a press
        // at 10.30 are 0.30 apart, under 0.35, so this is a double tap. With no tap on record the
        // difference is infinite.
        if (now() - lastTapAt_ < doubleTapWindow) {
            // Forgetting the tap keeps a third press from pairing with it, and the interrupted
            // mark keeps the release of this press from being taken as a new first tap.
            lastTapAt_ = distantPast;
            interrupted_ = true;
            invalidateHoldTimer();
            send(Event::doubleTapped);
            return;
        }
        interrupted_ = false;
        downAt_ = now();
        invalidateHoldTimer();
        std::weak_ptr<VoiceHotkey> weak = weak_from_this();
        // `holding_` is set only here, so a press released before the timer runs sends neither a
        // begin nor an end.
        holdTimer_ = runtime_.mainQueue().asyncAfter(delayFromSeconds(holdDelay), [weak] {
            auto self = weak.lock();
            if (!self || !self->isDown_ || self->interrupted_) return;
            self->holding_ = true;
            self->send(Event::holdBegan);
        });
        return;
    }
    isDown_ = false;
    invalidateHoldTimer();
    // The watch lasts 0.4 seconds past the release, longer than the 0.35 of a double tap, so input
    // between two taps is still seen and can part them.
    stopWatchingOtherInputSoon(watchAfterRelease);
    if (holding_) {
        holding_ = false;
        send(Event::holdEnded);
    } else if (!interrupted_ && now() - downAt_ < holdDelay) {
        lastTapAt_ = now();
    }
}

// Esc cancels whether or not the talk key is down, which matters while `keepWatching` holds the
// watch open after the release.
void VoiceHotkey::otherInput(const InputEvent& event) {
    if (event.type == InputEvent::Type::keyDown && event.keyCode == escapeKeyCode)
        send(Event::cancelled);
    if (isDown_) {
        interrupted_ = true;
        invalidateHoldTimer();
        if (holding_) {
            holding_ = false;
            send(Event::cancelled);
        }
    }
    // Input between two taps makes them separate: tap, click, tap is no double tap.
    lastTapAt_ = distantPast;
}

}  // namespace orvane
