/*
 * Answers microphone permission requests and hands out file-driven inputs from the queued scripts,
 * with no real audio device behind them.
 */
#include "Sim/SimAudioDevices.h"

namespace orvane::platform {

void SimAudioDevices::requestAccess(std::function<void(bool)> done) {
    if (status != MicrophoneAuthorization::notDetermined) {
        done(status == MicrophoneAuthorization::authorized);
        return;
    }
    ++prompts;
    // The status changes inside the queued task, so until it runs a second request still finds
    // notDetermined and counts another prompt.
    runtime_.mainQueue().async([this, done = std::move(done)] {
        status =
            grantsWhenAsked ? MicrophoneAuthorization::authorized : MicrophoneAuthorization::denied;
        done(grantsWhenAsked);
    });
}

std::unique_ptr<AudioInput> SimAudioDevices::makeInput() {
    FileAudioInput::Script script;
    if (!scripts_.empty()) {
        // Copied, not moved, because the last script stays queued for later calls.
        script = scripts_.front();
        if (scripts_.size() > 1) scripts_.pop_front();
    }
    auto input = std::make_unique<FileAudioInput>(runtime_, std::move(script));
    last_ = input.get();
    return input;
}

}  // namespace orvane::platform
