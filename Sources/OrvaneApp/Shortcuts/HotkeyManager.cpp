/*
 * Turns global key presses into commands through a tap served on the main queue. The tap's
 * callback and both public handlers share Core::handleKeyDown, which looks the press up in the
 * current bindings; a match runs the command and consumes the key. start() creates the tap and
 * then sends it the bound chords, and a change of the bindings sends them again. stop() undoes
 * this, and start() also uses it to clear away a tap that no longer runs.
 */
#include "Shortcuts/HotkeyManager.h"

#include <cstdio>

#include "Input/ShortcutLabels.h"

namespace orvane {

using Type = platform::InputEvent::Type;

/// What the tap's callback reaches; it holds it weakly, so a key decided while the manager
/// goes passes.
struct HotkeyManager::Core {
    BindingProvider bindingProvider;
    HasWorkspace hasWorkspace;
    OnCommand onCommand;
    std::weak_ptr<platform::EventTap> tap;

    bool handleKeyDown(const platform::TapEvent& event) {
        const std::int64_t mask = ShortcutLabels::modifiersFromEventFlags(event.modifiers);
        // A press without a recognised modifier is turned down before the bindings are read, so
        // plain typing passes at little cost.
        if (mask == 0 || !bindingProvider) return false;
        auto command = bindingProvider().command(event.keyCode, mask, hasWorkspace);
        if (!command) return false;
        // A matched press counts as consumed even when no command handler is set.
        if (onCommand) onCommand(*command);
        return true;
    }
};

HotkeyManager::HotkeyManager(Services services, BindingProvider bindingProvider,
                             HasWorkspace hasWorkspace, OnCommand onCommand)
    : services_(std::move(services)),
      core_(std::make_shared<Core>(
          Core{std::move(bindingProvider), std::move(hasWorkspace), std::move(onCommand), {}})) {}

HotkeyManager::~HotkeyManager() {
    stop();
}

bool HotkeyManager::start() {
    if (!services_.ax.isProcessTrusted()) {
        stop();
        return false;
    }
    if (isRunning()) return true;
    // A tap may still exist here, invalid or disabled. It goes together with its registration
    // before a new one takes its place.
    stop();
    std::weak_ptr<Core> weak = core_;
    tap_ = services_.taps.createTap(
        platform::TapPlacement::head, platform::maskOf(Type::keyDown),
        [weak](const platform::TapEvent& event) -> std::optional<platform::TapEvent> {
            auto core = weak.lock();
            if (!core) return event;
            if (event.kind != platform::TapEvent::Kind::input) {
                // Switched off for being slow or by user input: back on, and this passes.
                if (auto tap = core->tap.lock()) tap->setEnabled(true);
                return event;
            }
            if (event.type == Type::keyDown && core->handleKeyDown(event)) return std::nullopt;
            return event;
        });
    if (!tap_) return false;
    core_->tap = tap_;
    tap_->serveOn(services_.main, services_.onMain);
    sendKeys();
    // stop() ends the observation, so a restart subscribes anew; the check avoids a second
    // subscription.
    if (services_.observeBindings && !bindingsObserver_.isActive())
        bindingsObserver_ = services_.observeBindings([this] { sendKeys(); });
    if (services_.track)
        registration_ = services_.track([tap = std::weak_ptr(tap_)] {
            if (auto live = tap.lock()) live->invalidate();
        });
    return isRunning();
}

void HotkeyManager::stop() {
    // Done ahead of the tap check because the observer's callback captures this and must not
    // outlive the manager, whether or not a tap exists.
    bindingsObserver_.reset();
    if (!tap_) return;
    tap_->invalidate();
    // Zero stands for no registration.
    if (registration_ && services_.untrack) services_.untrack(registration_);
    registration_ = 0;
    tap_.reset();
}

bool HotkeyManager::handleKeyDown(const platform::TapEvent& event) {
    return core_->handleKeyDown(event);
}

// Wraps the two values in a key-down event, so a press taken by a panel goes through the same
// lookup as one from the tap.
bool HotkeyManager::handleKeyDown(std::uint16_t keyCode, std::uint32_t modifiers) {
    platform::TapEvent event;
    event.type = platform::InputEvent::Type::keyDown;
    event.keyCode = keyCode;
    event.modifiers = modifiers;
    return core_->handleKeyDown(event);
}

bool HotkeyManager::isRunning() const {
    return tap_ && tap_->isValid() && tap_->isEnabled();
}

void HotkeyManager::sendKeys() {
    if (!tap_ || !core_->bindingProvider) return;
    const KeyboardBindings& bindings = core_->bindingProvider();
    std::vector<platform::KeyChord> keys;
    // The full list is rebuilt for each send, with modifiers converted from the bindings' form to
    // event flags. An action may add several chords or none.
    for (auto action : KeyboardBindings::allCases)
        for (const auto& chord : bindings.chords(action))
            keys.push_back(
                {static_cast<std::uint16_t>(chord.code),
                 static_cast<std::uint32_t>(ShortcutLabels::eventFlags(chord.modifiers))});
    for (const platform::KeyChord& taken : services_.taps.setKeys(*tap_, std::move(keys))) {
        // insert() answers false for a chord already in the set, so it is not reported again.
        // Nothing here empties the set, so that holds across a stop and restart too.
        if (!reported_.insert(taken).second) continue;
        const std::string line =
            "Tindra: shortcut " +
            ShortcutLabels::text(taken.keyCode,
                                 ShortcutLabels::modifiersFromEventFlags(taken.modifiers)) +
            " is taken by another program";
        if (services_.report)
            services_.report(line);
        else
            std::fprintf(stderr, "%s\n", line.c_str());
    }
}

}  // namespace orvane
