/*
 * Plays scripted samples to a tap, paced by a repeating timer on the runtime's main queue. The
 * tap's frame count sets the timer interval when the input starts, so the tap belongs before the
 * start. Nothing here is locked, so calls must not overlap with a delivery on the main queue.
 */
#include "Sim/FileAudioInput.h"

#include <algorithm>

namespace orvane::platform {

FileAudioInput::FileAudioInput(Runtime& runtime, Script script)
    : runtime_(runtime), script_(std::move(script)) {}

FileAudioInput::~FileAudioInput() {
    *alive_ = false;
}

bool FileAudioInput::setDevice(std::uint32_t deviceID) {
    if (!script_.selectsDevices) return false;
    selected_ = deviceID;
    return true;
}

AudioFormat FileAudioInput::inputFormat() {
    if (script_.zeroRate) return {0, script_.format.channels};
    return script_.format;
}

std::optional<std::string> FileAudioInput::defaultDeviceName() {
    return script_.defaultDeviceName;
}

void FileAudioInput::installTap(std::uint32_t frames, AudioFormat, TapBlock block) {
    if (script_.throwsAtTap) throw AudioEngineException("tapRefused", script_.tapReason);
    // At least one frame, so that the timer interval cannot become zero.
    tapFrames_ = std::max<std::uint32_t>(frames, 1);
    tap_ = std::move(block);
}

void FileAudioInput::removeTap() {
    tap_ = nullptr;
}

std::optional<std::string> FileAudioInput::start() {
    if (script_.startError) return script_.startError;
    // Counts every successful call, including one made while already running, which keeps the
    // existing timer.
    ++starts_;
    if (running_) return std::nullopt;
    running_ = true;
    // 1024 frames at 16000 per second give 0.064 seconds.
    const double interval = tapFrames_ / script_.format.sampleRate;
    timer_ =
        runtime_.repeatingTimer(runtime_.mainQueue(), interval, interval, [this] { deliver(); });
    return std::nullopt;
}

void FileAudioInput::stop() {
    running_ = false;
    timer_.reset();
}

void FileAudioInput::deliver() {
    // Without a tap the position stays put, so no samples are skipped.
    if (!running_ || !tap_) return;
    const auto channels = script_.format.channels;
    // Starts as silence, so a short rest is padded: of 1500 mono samples, the second buffer of
    // 1024 gets 476 and keeps 548 zeros.
    AudioBuffer buffer{script_.format,
                       std::vector<float>(std::size_t(tapFrames_) * channels, 0.0f)};
    // The position counts frames but the samples are interleaved: frame 1024 in stereo starts at
    // index 2048.
    const std::size_t from = position_ * channels;
    if (from < script_.samples.size()) {
        const auto n = std::min(buffer.samples.size(), script_.samples.size() - from);
        std::copy_n(script_.samples.begin() + static_cast<std::ptrdiff_t>(from), n,
                    buffer.samples.begin());
    }
    position_ += tapFrames_;
    // The copy keeps the function alive if the tap removes or replaces itself while running.
    auto tap = tap_;
    tap(buffer);
}

Subscription FileAudioInput::onConfigurationChange(std::function<void()> handler) {
    const int id = nextObserver_++;
    observers_.emplace_back(id, std::move(handler));
    // The shared flag outlives the input, so cancelling after its destruction does not touch the
    // freed observer list.
    return Subscription([this, id, alive = alive_] {
        if (!*alive) return;
        std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
    });
}

void FileAudioInput::postConfigurationChange(std::optional<AudioFormat> format) {
    stop();
    if (format) script_.format = *format;
    // Handlers may subscribe or cancel while being called, which would invalidate a loop over the
    // member itself.
    auto observers = observers_;
    for (auto& [id, handler] : observers) handler();
}

}  // namespace orvane::platform
