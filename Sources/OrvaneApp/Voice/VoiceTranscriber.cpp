/*
 * Runs a listening session from permission to final transcript. Starting goes through a chain of
 * steps: microphone access, capture, locale, speech assets and finally the recogniser's stream.
 * Capture begins before the slower steps, so early speech waits in the recording and is fed to the
 * stream once it exists. Stopping can happen at any point in the chain, so the later steps check
 * the stop flag again under the lock and end quietly with success. The locale and the readiness of
 * the assets are kept in the shared hearing object, under that object's own lock.
 */
#include "VoiceTranscriber.h"

#include <cstdio>

namespace orvane {
namespace {

// Trims spaces and tabs at both ends; text made only of those becomes empty.
std::string trimmedTranscript(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string_view VoiceTranscriber::description(StartError error) {
    switch (error) {
        case StartError::microphoneDenied:
            return "Tindra cannot open the microphone: your user may need to be in the audio "
                   "group";
        case StartError::noLocale:
            return "On-device speech recognition does not support this language";
        case StartError::noAudioFormat:
            return "No audio format for speech recognition";
        case StartError::noMicrophone:
            return "No microphone: choose an input in your desktop\u2019s sound settings or "
                   "alsamixer";
    }
    // Reached only by a value outside the enum.
    return {};
}

VoiceTranscriber::VoiceTranscriber(VoiceHearing& hearing, VoiceRecognizer recognizer)
    : hearing_(hearing), recognizer_(recognizer), engine_(hearing.devices.makeInput()) {}

// No lock is needed: once destruction has begun, the weak references in the callbacks can no
// longer be turned into owners.
VoiceTranscriber::~VoiceTranscriber() {
    configurationObserver_.reset();
    engine_->removeTap();
    engine_->stop();
}

std::shared_ptr<VoiceTranscriber> VoiceTranscriber::make(VoiceHearing& hearing,
                                                         VoiceRecognizer recognizer) {
    // The constructor is private, so `make_shared` cannot reach it. Shared ownership is required,
    // because `start` and the callbacks rely on `shared_from_this` and `weak_from_this`.
    return std::shared_ptr<VoiceTranscriber>(new VoiceTranscriber(hearing, recognizer));
}

void VoiceTranscriber::start(std::vector<std::string> vocabulary, OnText onText, Done done) {
    // The wrapped callback owns the session, which keeps it alive while a preparation step still
    // holds that callback. A failure cancels before it reports, so the caller hears of it with the
    // microphone already released.
    listen(std::move(vocabulary), std::move(onText),
           [self = shared_from_this(), done](Result<void, Error> result) {
               if (!result) self->cancel();
               done(std::move(result));
           });
}

void VoiceTranscriber::listen(std::vector<std::string> vocabulary, OnText onText, Done done) {
    // One continuation serves both a known answer and the asynchronous question, so the two paths
    // cannot drift apart.
    auto granted = [weak = weak_from_this(), vocabulary = std::move(vocabulary),
                    onText = std::move(onText), done](bool allowed) mutable {
        auto self = weak.lock();
        if (!self) return;
        if (!allowed) {
            done(Failure{Error::of(StartError::microphoneDenied)});
            return;
        }
        self->listenGranted(std::move(vocabulary), std::move(onText), std::move(done));
    };
    // No prompt when the answer is known: the common case starts without a hop.
    switch (hearing_.devices.authorization()) {
        case platform::MicrophoneAuthorization::authorized:
            granted(true);
            return;
        case platform::MicrophoneAuthorization::denied:
        case platform::MicrophoneAuthorization::restricted:
            granted(false);
            return;
        case platform::MicrophoneAuthorization::notDetermined:
            hearing_.devices.requestAccess(std::move(granted));
            return;
    }
}

void VoiceTranscriber::listenGranted(std::vector<std::string> vocabulary, OnText onText,
                                     Done done) {
    {
        std::lock_guard guard(lock_);
        // The user may have let go while the permission question was open; the microphone is then
        // never opened, and the stop counts as success.
        if (stopped_) {
            done({});
            return;
        }
        finalized_.clear();
        volatile_.clear();
        recorded_.clear();
        // `fed_` is an index into `recorded_`, so the two are reset together.
        fed_ = 0;
    }
    // From here on `tap` can fill `recorded_`, although no recogniser exists yet.
    if (auto attached = attachMicrophone(); !attached) {
        done(attached);
        return;
    }
    auto observer = engine_->onConfigurationChange([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->reconfigured();
    });
    bool stopped;
    {
        std::lock_guard guard(lock_);
        configurationObserver_ = std::move(observer);
        stopped = stopped_;
    }
    // A stop during the attach may have run before the observer was stored, and would have found
    // none to drop. Stopping again releases it.
    if (stopped) {
        stopEngine();
        done({});
        return;
    }
    // With no stream set, `feedAnalyzerLocked` does nothing and the live transcript stays empty;
    // the recording is the session's whole product.
    if (recognizer_ == VoiceRecognizer::parakeetOnly) {
        done({});
        return;
    }
    auto found = locale();
    if (!found) {
        done(Failure{found.error()});
        return;
    }
    ensureAssets(
        *found, [weak = weak_from_this(), locale = *found, vocabulary = std::move(vocabulary),
                 onText = std::move(onText), done](std::optional<std::string> error) mutable {
            auto self = weak.lock();
            if (!self) return;
            if (error) {
                done(Failure{Error::platform(*error)});
                return;
            }
            self->listenPrepared(locale, std::move(vocabulary), std::move(onText), std::move(done));
        });
}

void VoiceTranscriber::listenPrepared(const std::string& locale,
                                      std::vector<std::string> vocabulary, OnText onText,
                                      Done done) {
    auto& recognizer = hearing_.recognizer;
    const auto format = recognizer.bestAudioFormat(locale);
    if (!format) {
        done(Failure{Error::of(StartError::noAudioFormat)});
        return;
    }
    // An empty vocabulary sets no context.
    auto stream = recognizer.makeStream(locale, vocabulary, true);
    // The stream is owned by the session, so its result callback holds the session weakly to avoid
    // a cycle.
    auto onResult = [weak = weak_from_this(),
                     onText = std::move(onText)](const platform::SpeechResult& result) {
        if (auto self = weak.lock()) self->receive(result, onText);
    };
    auto started = [weak = weak_from_this(), done](std::optional<std::string> error) {
        if (error) {
            done(Failure{Error::platform(*error)});
            return;
        }
        // The length logged is the audio recorded up to this moment, which shows how long the user
        // spoke before the recogniser was ready.
        if (auto self = weak.lock())
            self->traceSeconds("voice recogniser ready after %.2fs of audio");
        done({});
    };
    {
        // The stop flag is tested and the stream published under one lock. `takeRecogniser` uses
        // the same lock, so a stop either finds the stream in `analyzer_` or is noticed here.
        std::unique_lock guard(lock_);
        if (stopped_) {
            // Unlocked first, because `done` may call back into the session, which would lock
            // again.
            guard.unlock();
            stream->cancel();
            done({});
            return;
        }
        analyzer_ = stream;
        inputBuilder_ = stream;
        // The feeder and its format must both be set before the call below, which needs them to
        // convert the backlog.
        feeder_ = hearing_.files.makeConverter(recordingFormat, *format);
        analyzerFormat_ = *format;
        // Pushes everything recorded during preparation: after 1.5 seconds that is one batch of
        // 24,000 samples, and `fed_` moves from 0 to 24,000.
        feedAnalyzerLocked();
        // The stream calls back only after `start` returned, so the lock can stay held.
        stream->start(std::move(onResult), std::move(started));
    }
}

// The first locale found, the US English fallback included, is reused by later sessions. A failed
// lookup is not cached, so the next session asks again.
Result<std::string, VoiceTranscriber::Error> VoiceTranscriber::locale() {
    std::lock_guard guard(hearing_.lock);
    if (hearing_.cachedLocale) return *hearing_.cachedLocale;
    auto found = hearing_.recognizer.supportedLocale(hearing_.userLocale);
    if (!found) found = hearing_.recognizer.supportedLocale("en-US");
    if (!found) return Failure{Error::of(StartError::noLocale)};
    hearing_.cachedLocale = found;
    return *found;
}

void VoiceTranscriber::ensureAssets(const std::string& locale,
                                    std::function<void(std::optional<std::string>)> done) {
    {
        std::lock_guard guard(hearing_.lock);
        if (hearing_.assetsReady) {
            done(std::nullopt);
            return;
        }
    }
    hearing_.recognizer.ensureAssets(
        locale, [&hearing = hearing_, done = std::move(done)](std::optional<std::string> error) {
            // Only success is remembered, so a failed preparation is tried again by the next
            // session. The lock ends with this block, before `done` goes on with the start.
            if (!error) {
                std::lock_guard guard(hearing.lock);
                hearing.assetsReady = true;
            }
            done(std::move(error));
        });
}

void VoiceTranscriber::receive(const platform::SpeechResult& result, const OnText& onText) {
    std::string transcript;
    {
        std::lock_guard guard(lock_);
        // A final result replaces the volatile text it grew from, so that text is cleared or its
        // words would appear twice. With "open " final and "the do" volatile the transcript is
        // "open the do"; a final "the door" makes it "open the door".
        if (result.isFinal) {
            finalized_ += result.text;
            volatile_.clear();
        } else {
            volatile_ = result.text;
        }
        transcript = transcriptLocked();
    }
    // Called with a copy and without the lock, so the receiver may ask the session for its text.
    if (onText) onText(transcript);
}

// The caller must hold `lock_`; the two parts have to come from the same moment.
std::string VoiceTranscriber::transcriptLocked() const {
    return trimmedTranscript(finalized_ + volatile_);
}

// Sends the samples not yet sent, and expects the caller to hold `lock_`. `tap` calls it for each
// buffer it keeps and `listenPrepared` once for the backlog, and the shared lock keeps the batches
// in recorded order.
void VoiceTranscriber::feedAnalyzerLocked() {
    if (!inputBuilder_ || !analyzerFormat_) return;
    if (fed_ >= recorded_.size()) return;
    const auto from = fed_;
    // Moved on before the conversion, so a batch that cannot be converted is skipped and not sent
    // again. With 24,000 fed and 24,341 recorded, the batch is the last 341 samples.
    fed_ = recorded_.size();
    platform::AudioBuffer batch{
        recordingFormat,
        std::vector<float>(recorded_.begin() + static_cast<std::ptrdiff_t>(from), recorded_.end())};
    if (auto converted = convert(batch, *analyzerFormat_, feeder_.get()))
        inputBuilder_->push(*converted);
}

// Marks the session stopped and gives up the stream in one step, so a second caller gets null and
// cannot end the same stream twice.
std::shared_ptr<platform::SpeechStream> VoiceTranscriber::takeRecogniser() {
    std::lock_guard guard(lock_);
    stopped_ = true;
    return std::exchange(analyzer_, nullptr);
}

// The order matters: the flag stops any preparation still under way, stopping the engine ends the
// stream's input, and only then is the stream asked for its last result.
void VoiceTranscriber::finish(std::function<void(std::string)> done) {
    auto analyzer = takeRecogniser();
    stopEngine();
    // Holds the session strongly, because the last result may come after the caller has let go.
    // The text is read inside, once that result has been added.
    auto close = [self = shared_from_this(), done = std::move(done)] {
        self->traceSeconds("voice heard %.2fs of audio");
        done(self->text());
    };
    if (analyzer)
        analyzer->finalize(std::move(close));
    else
        close();
}

// `start` also calls this after a failure, when no stream may exist yet, hence the null check.
void VoiceTranscriber::cancel() {
    auto analyzer = takeRecogniser();
    stopEngine();
    if (analyzer) analyzer->cancel();
}

std::vector<float> VoiceTranscriber::recorded() const {
    std::lock_guard guard(lock_);
    return recorded_;
}

std::string VoiceTranscriber::text() const {
    std::lock_guard guard(lock_);
    return transcriptLocked();
}

// `format` must hold exactly one floating-point conversion. 40,000 samples at 16,000 Hz are
// written as 2.50 with "%.2f".
void VoiceTranscriber::traceSeconds(const char* format) {
    double seconds;
    {
        std::lock_guard guard(lock_);
        seconds = static_cast<double>(recorded_.size()) / recordingFormat.sampleRate;
    }
    // The seconds were worked out under the lock, but logging happens after it is released, so the
    // tap is not held up.
    hearing_.trace.log([&] {
        char line[96];
        std::snprintf(line, sizeof line, format, seconds);
        return std::string(line);
    });
}

}  // namespace orvane
