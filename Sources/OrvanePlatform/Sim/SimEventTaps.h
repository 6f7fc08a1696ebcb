#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "EventTaps.h"

namespace orvane::platform {

/// The sim's event taps: a chain that `EventInjector` runs before any window or monitor
/// sees an event. Posting hands the event to the injector attached as the poster (none:
/// only recorded). Taps are decided on the injecting thread unless a thread serves them.
class SimEventTaps final : public EventTaps {
  public:
    using Poster = std::function<void(const TapEvent&)>;

    std::shared_ptr<EventTap> createTap(TapPlacement placement, EventMask mask,
                                        EventTap::Callback callback) override;
    bool post(const TapEvent& event) override;
    std::vector<KeyChord> setKeys(EventTap& tap, std::vector<KeyChord> keys) override;
    std::optional<PlistArray> copySymbolicHotKeys() override;

    // ---- Scripting and inspection
    /// Refuses new taps (as a system without input permission would).
    void setRefused(bool refused);
    void setPoster(Poster poster);
    /// The live taps in chain order; invalidated ones leave the chain.
    std::vector<std::shared_ptr<EventTap>> chain();
    std::size_t tapCount();
    /// Everything posted, in order.
    std::vector<TapEvent> posted() const;
    /// The system's symbolic hot keys as `copySymbolicHotKeys` answers them (none: they
    /// cannot be read, as at first).
    void setSymbolicHotKeys(std::optional<PlistArray> entries);
    /// Chords another program holds: `setKeys` answers them as refused.
    void setHeldByOthers(std::vector<KeyChord> chords);

  private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<EventTap>> taps_;
    std::vector<TapEvent> posted_;
    Poster poster_;
    bool refused_ = false;
    std::optional<PlistArray> symbolicHotKeys_;
    std::vector<KeyChord> heldByOthers_;
};

}  // namespace orvane::platform
