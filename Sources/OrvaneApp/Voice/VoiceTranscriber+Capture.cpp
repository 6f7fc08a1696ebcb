/*
 * Connects a listening session to the microphone and gathers its audio. Attaching installs a tap
 * on the engine; each tapped buffer is converted to the recording format, appended to the
 * recording and passed on to the live recogniser if one is ready. A configuration change runs the
 * same attach again, adding to the same recording. The session's lock guards the recording and the
 * stop flag, and is released before calls that start or stop the engine.
 */
#include <cmath>

#include "Microphones.h"
#include "OrvaneTry.h"
#include "VoiceTranscriber.h"

namespace orvane {

Result<void, VoiceTranscriber::Error> VoiceTranscriber::attachMicrophone() {
    // A reattach arrives with the earlier tap still installed, so it is removed first.
    engine_->removeTap();
    const auto device = Microphones::current(hearing_.devices, hearing_.preferences);
    const bool selected = device && engine_->setDevice(device->id);
    // Read after the device is set, because the format belongs to the input now in use.
    const auto format = engine_->inputFormat();
    hearing_.trace.log([&] {
        std::string name = selected
                               ? device->name
                               : "system default: " + engine_->defaultDeviceName().value_or("none");
        // Converting a NaN or infinite rate to an integer is undefined, so such a rate is logged
        // as 0.
        return "voice mic \"" + name + "\" " +
               std::to_string(static_cast<long long>(
                   std::isfinite(format.sampleRate) ? format.sampleRate : 0)) +
               " Hz \u00d7 " + std::to_string(format.channels);
    });
    // The negated comparison also catches a NaN rate, which `<= 0` would let through.
    if (!(format.sampleRate > 0) || format.channels == 0)
        return Failure{Error::of(StartError::noMicrophone)};
    {
        // `tap` uses the converter under this lock, so a reattach must not swap it in the middle
        // of a buffer.
        std::lock_guard guard(lock_);
        recorder_ = hearing_.files.makeConverter(format, recordingFormat);
    }
    BridgedError error;
    const bool installed = OrvaneTry(
        [&] {
            engine_->installTap(tapFrames, format,
                                [weak = weak_from_this()](const platform::AudioBuffer& buffer) {
                                    if (auto self = weak.lock()) self->tap(buffer);
                                });
        },
        &error);
    if (!installed) {
        hearing_.trace.log([&] {
            return "voice tap refused: " + (error.localizedDescription.empty()
                                                ? std::string("unknown")
                                                : error.localizedDescription);
        });
        return Failure{Error::of(StartError::noMicrophone)};
    }
    engine_->prepare();
    if (auto failure = engine_->start()) return Failure{Error::platform(*failure)};
    // `finish` or `cancel` may have stopped the engine before `start` ran above; without this
    // second look the microphone would stay open.
    bool stopped;
    {
        std::lock_guard guard(lock_);
        stopped = stopped_;
    }
    if (stopped) {
        engine_->removeTap();
        engine_->stop();
    }
    return {};
}

void VoiceTranscriber::tap(const platform::AudioBuffer& buffer) {
    std::lock_guard guard(lock_);
    auto converted = convert(buffer, recordingFormat, recorder_.get());
    if (!converted || converted->format.channels == 0) return;
    // Tested before the append, so a buffer that arrives below the limit is kept whole.
    if (recorded_.size() >= maximumSamples) return;
    const auto samples = converted->channel(0);
    recorded_.insert(recorded_.end(), samples.begin(), samples.end());
    feedAnalyzerLocked();
}

void VoiceTranscriber::reconfigured() {
    {
        // Released before attaching, since `attachMicrophone` takes the same non-recursive lock.
        std::lock_guard guard(lock_);
        if (stopped_) return;
    }
    hearing_.trace.log([] { return std::string("voice audio reconfigured: attaching again"); });
    if (auto attached = attachMicrophone(); !attached)
        hearing_.trace.log(
            [&] { return "voice audio reattach failed: " + attached.error().description; });
}

void VoiceTranscriber::stopEngine() {
    std::optional<platform::Subscription> observer;
    {
        std::lock_guard guard(lock_);
        observer = std::exchange(configurationObserver_, std::nullopt);
    }
    // Destroyed outside the lock, so ending the subscription cannot wait on a callback that wants
    // `lock_`.
    observer.reset();
    engine_->removeTap();
    engine_->stop();
    // The input ends after the tap is gone, so the last recorded samples have been pushed by then.
    std::lock_guard guard(lock_);
    if (inputBuilder_) inputBuilder_->endInput();
}

std::optional<platform::AudioBuffer> VoiceTranscriber::convert(
    const platform::AudioBuffer& buffer, platform::AudioFormat format,
    platform::AudioConverter* converter) {
    if (!converter) return std::nullopt;
    if (buffer.format == format) return buffer;
    if (!(buffer.format.sampleRate > 0)) return std::nullopt;
    // 1,024 frames at 48,000 Hz become 341.33 at 16,000 Hz, floored to 341; the extra frame below
    // makes the capacity 342 and leaves room for the fraction.
    const double frames = std::floor(format.sampleRate / buffer.format.sampleRate *
                                     static_cast<double>(buffer.frameLength()));
    // NaN fails the first test; the upper bound keeps the count plus one within 32 bits.
    if (!(frames >= 0) || frames > 4294967294.0) return std::nullopt;
    return converter->convert(buffer, static_cast<std::size_t>(frames) + 1);
}

}  // namespace orvane
