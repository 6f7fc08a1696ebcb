#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AudioInput.h"
#include "Runtime.h"

namespace orvane::platform {

/// A capture engine that plays given samples as if a microphone heard them: once started,
/// one buffer of the tap's frame count every buffer's duration of the runtime's clock, on
/// the main queue; after the samples, silence, as a live input would go on. The switches
/// stand in for what real hardware does to a session. Owned by the session that made it;
/// `SimAudioDevices` keeps a view of it for the test.
class FileAudioInput final : public AudioInput {
  public:
    struct Script {
        AudioFormat format{16000, 1};
        /// Interleaved, in `format`.
        std::vector<float> samples;
        /// The input reports a rate of 0: no usable microphone.
        bool zeroRate = false;
        /// `installTap` throws, with this reason (absent: the name alone).
        bool throwsAtTap = false;
        std::optional<std::string> tapReason;
        /// `start` fails with this description.
        std::optional<std::string> startError;
        /// Whether `setDevice` succeeds.
        bool selectsDevices = true;
        std::optional<std::string> defaultDeviceName = std::string("Sim Microphone");
    };

    FileAudioInput(Runtime& runtime, Script script);
    ~FileAudioInput() override;

    bool setDevice(std::uint32_t deviceID) override;
    AudioFormat inputFormat() override;
    std::optional<std::string> defaultDeviceName() override;
    void installTap(std::uint32_t frames, AudioFormat format, TapBlock block) override;
    void removeTap() override;
    void prepare() override {}
    std::optional<std::string> start() override;
    void stop() override;
    Subscription onConfigurationChange(std::function<void()> handler) override;

    /// Stops as a vanished device would, then tells the observers on the caller's thread;
    /// `format` is what the input delivers afterwards.
    void postConfigurationChange(std::optional<AudioFormat> format = std::nullopt);

    bool isRunning() const { return running_; }
    bool hasTap() const { return static_cast<bool>(tap_); }
    std::optional<std::uint32_t> selectedDevice() const { return selected_; }
    int startCount() const { return starts_; }
    /// Frames delivered to taps so far.
    std::size_t framesPlayed() const { return position_; }

  private:
    void deliver();

    Runtime& runtime_;
    Script script_;
    TapBlock tap_;
    std::uint32_t tapFrames_ = 1024;
    std::optional<std::uint32_t> selected_;
    Subscription timer_;
    bool running_ = false;
    int starts_ = 0;
    std::size_t position_ = 0;  ///< frames
    std::vector<std::pair<int, std::function<void()>>> observers_;
    int nextObserver_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvane::platform
