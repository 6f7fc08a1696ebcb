#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AudioInput.h"
#include "Voice/MicrophoneTransport.h"

namespace orvane::platform {

/// One connected device that can capture.
struct AudioDevice {
    /// Valid only while the device is connected.
    std::uint32_t id = 0;
    /// Stable across connections and restarts.
    std::string uid;
    std::string name;
    MicrophoneTransport transport = MicrophoneTransport::other;
    bool operator==(const AudioDevice&) const = default;
};

enum class MicrophoneAuthorization { notDetermined, restricted, denied, authorized };

/// The machine's audio inputs: which devices exist, the lid, whether we may record, and a
/// new capture engine per session. Read afresh at every call; any thread.
class AudioDevices {
  public:
    virtual ~AudioDevices() = default;
    /// The connected inputs in the system's order.
    virtual std::vector<AudioDevice> inputDevices() = 0;
    /// Whether the built-in display's lid is closed; false when unknown.
    virtual bool isLidClosed() = 0;
    virtual MicrophoneAuthorization authorization() = 0;
    /// Asks the user when not determined; `done` gets the answer, on any thread.
    virtual void requestAccess(std::function<void(bool)> done) = 0;
    /// A new, stopped engine on the system's default input.
    virtual std::unique_ptr<AudioInput> makeInput() = 0;
};

}  // namespace orvane::platform
