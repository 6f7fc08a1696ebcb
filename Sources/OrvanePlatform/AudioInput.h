#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "AudioBuffer.h"
#include "Subscription.h"

namespace orvane::platform {

/// What an audio engine throws when it refuses a tap (a format it cannot serve, a tap
/// already there): the one exception the program catches, at `OrvaneTry`.
class AudioEngineException : public std::exception {
  public:
    AudioEngineException(std::string name, std::optional<std::string> reason)
        : name_(std::move(name)), reason_(std::move(reason)) {}
    const std::string& name() const { return name_; }
    const std::optional<std::string>& reason() const { return reason_; }
    const char* what() const noexcept override {
        return reason_ ? reason_->c_str() : name_.c_str();
    }

  private:
    std::string name_;
    std::optional<std::string> reason_;
};

/// One capture engine: the input of one listening session. It records from the system's
/// default input unless a device is chosen, and hands captured buffers to the tap on a
/// capture thread of its own (the sim: the runtime's main queue). Everything but the tap
/// block is called from the session's threads; `stop` and `removeTap` return only once the
/// tap block is no longer running and will not run again.
class AudioInput {
  public:
    using TapBlock = std::function<void(const AudioBuffer&)>;

    virtual ~AudioInput() = default;

    /// Records from the device of `deviceID` from the next start on; false when the
    /// device cannot be selected (the engine keeps the input it has).
    virtual bool setDevice(std::uint32_t deviceID) = 0;
    /// The format of bus 0 as the current device delivers it; rate 0 or no channels when
    /// there is no usable input.
    virtual AudioFormat inputFormat() = 0;
    /// The name of the system's default capture device, if there is one.
    virtual std::optional<std::string> defaultDeviceName() = 0;
    /// Installs the tap on bus 0, asking for buffers of `frames` frames. May throw
    /// `AudioEngineException`.
    virtual void installTap(std::uint32_t frames, AudioFormat format, TapBlock block) = 0;
    virtual void removeTap() = 0;
    virtual void prepare() = 0;
    /// Starts capturing; the error's description when it cannot.
    virtual std::optional<std::string> start() = 0;
    virtual void stop() = 0;
    /// Called on the posting thread, never the tap's, when the audio hardware under the
    /// engine changed (a device went away); the engine is stopped by then.
    virtual Subscription onConfigurationChange(std::function<void()> handler) = 0;
};

}  // namespace orvane::platform
