#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AudioDevices.h"
#include "AudioInput.h"

typedef struct _snd_pcm snd_pcm_t;

namespace orvane::platform {

/// ALSA capture for one session: a capture thread reads periods of the tap's frame count
/// in float, waiting in `poll` beside a wake descriptor so that `stop` never waits on a
/// blocked read. An overrun prepares the device and goes on, a suspend resumes it; a
/// device that went away (ENODEV) ends the capture and tells the configuration-change
/// observers on a thread of their own, since ALSA has no other such notice.
class AlsaAudioInput final : public AudioInput {
  public:
    using DeviceList = std::function<std::vector<AudioDevice>()>;
    /// `pcmName` is used until a device is chosen ("default": what PipeWire or PulseAudio
    /// serve on a desktop).
    explicit AlsaAudioInput(DeviceList devices, std::string pcmName = "default");
    ~AlsaAudioInput() override;

    bool setDevice(std::uint32_t deviceID) override;
    AudioFormat inputFormat() override;
    std::optional<std::string> defaultDeviceName() override;
    void installTap(std::uint32_t frames, AudioFormat format, TapBlock block) override;
    void removeTap() override;
    void prepare() override;
    std::optional<std::string> start() override;
    void stop() override;
    Subscription onConfigurationChange(std::function<void()> handler) override;

  private:
    /// Opens the PCM for capture if it is not open; the error's description otherwise.
    std::optional<std::string> openLocked();
    void closeLocked();
    void capture(snd_pcm_t* pcm, AudioFormat format, std::uint32_t frames, int wake);
    void deviceLost();

    DeviceList devices_;
    std::mutex lock_;  ///< guards everything below but the tap
    std::string pcmName_;
    snd_pcm_t* pcm_ = nullptr;
    AudioFormat format_;
    std::uint32_t frames_ = 1024;
    std::thread captureThread_;
    std::thread notifier_;
    int wake_ = -1;
    std::map<int, std::function<void()>> observers_;
    int nextObserver_ = 0;

    std::mutex tapLock_;  ///< held while the tap runs
    TapBlock tap_;
};

}  // namespace orvane::platform
