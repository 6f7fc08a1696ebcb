#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "EventTap.h"
#include "KeyChord.h"
#include "PlistValue.h"

namespace orvane::platform {

/// Session event taps: callbacks that see input before every application and may pass,
/// drop or replace each event (`EventTap`), and posting synthetic events with a marker that
/// taps can recognise. Taps run in chain order; a tap placed at the head goes before those
/// already there.
class EventTaps {
  public:
    virtual ~EventTaps() = default;
    /// A new enabled tap over the event types of `mask`; null when the system refuses one
    /// (then nothing was changed).
    virtual std::shared_ptr<EventTap> createTap(TapPlacement placement, EventMask mask,
                                                EventTap::Callback callback) = 0;
    /// Posts a synthetic event as if the user gave it; taps see `event.marker` on it.
    /// False when it could not be posted.
    virtual bool post(const TapEvent& event) = 0;

    /// The key chords a key-down tap of this backend is to see, replacing earlier ones;
    /// answers those the system would not give it (another program holds them). A backend
    /// that sees every key takes any chord.
    virtual std::vector<KeyChord> setKeys(EventTap& tap, std::vector<KeyChord> keys) {
        tap.storeKeys(std::move(keys));
        return {};
    }

    /// The chords the system keeps for itself, as its symbolic hot keys: dictionaries with
    /// "kHISymbolicHotKeyEnabled" (bool), "kHISymbolicHotKeyCode" (virtual key code) and
    /// "kHISymbolicHotKeyModifiers" (Carbon bits: command 0x100, shift 0x200, option 0x800,
    /// control 0x1000). None when they cannot be read.
    virtual std::optional<PlistArray> copySymbolicHotKeys() { return std::nullopt; }
};

}  // namespace orvane::platform
