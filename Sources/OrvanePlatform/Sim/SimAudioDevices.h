#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "AudioDevices.h"
#include "Runtime.h"
#include "Sim/FileAudioInput.h"

namespace orvane::platform {

/// Scripted audio inputs: a device list, the lid, the microphone permission with the
/// user's answer to the prompt, and the scripts of the engines sessions will make (each
/// `makeInput` takes the next script, the last one again when they run out).
class SimAudioDevices final : public AudioDevices {
  public:
    explicit SimAudioDevices(Runtime& runtime) : runtime_(runtime) {}

    std::vector<AudioDevice> devices;
    bool lidClosed = false;
    MicrophoneAuthorization status = MicrophoneAuthorization::authorized;
    /// What the user answers when asked; the answer comes on the main queue.
    bool grantsWhenAsked = true;
    int prompts = 0;

    void queueInput(FileAudioInput::Script script) { scripts_.push_back(std::move(script)); }
    /// Every engine from now on plays `script`.
    void setInput(FileAudioInput::Script script) {
        scripts_.clear();
        scripts_.push_back(std::move(script));
    }
    /// The engine made last (owned by its session; valid while the session lives).
    FileAudioInput* lastInput() const { return last_; }

    std::vector<AudioDevice> inputDevices() override { return devices; }
    bool isLidClosed() override { return lidClosed; }
    MicrophoneAuthorization authorization() override { return status; }
    void requestAccess(std::function<void(bool)> done) override;
    std::unique_ptr<AudioInput> makeInput() override;

  private:
    Runtime& runtime_;
    std::deque<FileAudioInput::Script> scripts_;
    FileAudioInput* last_ = nullptr;
};

}  // namespace orvane::platform
