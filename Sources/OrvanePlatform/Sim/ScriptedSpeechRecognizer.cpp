/*
 * Pushed audio is only counted, never analysed: passing a cue's sample count posts its result to
 * the runtime's main queue. Installing assets and starting a stream are delayed tasks on that
 * queue. There is no lock, and scripted fields are read when needed, so changes to them affect
 * streams already made.
 */
#include "Sim/ScriptedSpeechRecognizer.h"

#include <chrono>
#include <utility>

namespace orvane::platform {
namespace {

std::chrono::nanoseconds seconds(double value) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(value));
}

}  // namespace

std::optional<std::string> ScriptedSpeechRecognizer::supportedLocale(
    const std::string& identifier) {
    std::string wanted = identifier;
    for (auto& c : wanted)
        if (c == '_') c = '-';
    // Underscores are already dashes here, so "en_US.UTF-8" became "en-US.UTF-8" and is now cut to
    // "en-US". The lookup is exact, including case.
    if (auto dot = wanted.find('.'); dot != std::string::npos) wanted.resize(dot);
    if (locales.count(wanted)) return wanted;
    return std::nullopt;
}

void ScriptedSpeechRecognizer::ensureAssets(const std::string&,
                                            std::function<void(std::optional<std::string>)> done) {
    ++assetChecks;
    if (!assetsMissing) {
        done(std::nullopt);
        return;
    }
    ++installs;
    (void)runtime_.mainQueue().asyncAfter(seconds(installDelay), [this, done = std::move(done)] {
        // The error is read when the delay is over, not at the call. On failure `assetsMissing`
        // stays set, so the next check installs again.
        if (assetError) {
            done(assetError);
            return;
        }
        assetsMissing = false;
        done(std::nullopt);
    });
}

std::optional<AudioFormat> ScriptedSpeechRecognizer::bestAudioFormat(const std::string&) {
    return format;
}

std::shared_ptr<SpeechStream> ScriptedSpeechRecognizer::makeStream(
    const std::string& locale, const std::vector<std::string>& context, bool volatileResults) {
    auto stream = std::make_shared<Stream>(*this, locale, context, volatileResults);
    // Keeping the stream lets the test inspect it after the caller has let go.
    streams.push_back(stream);
    return stream;
}

void ScriptedSpeechRecognizer::transcribeFile(
    const std::string& path, const std::string&, const std::vector<std::string>&,
    std::function<void(Result<std::string, std::string>)> done) {
    auto it = fileTexts.find(path);
    if (it == fileTexts.end()) {
        done(Failure{"no such file: " + path});
        return;
    }
    done(it->second);
}

ScriptedSpeechRecognizer::Stream::Stream(ScriptedSpeechRecognizer& owner, std::string locale,
                                         std::vector<std::string> context, bool volatileResults)
    : locale(std::move(locale)),
      context(std::move(context)),
      volatileResults(volatileResults),
      owner_(owner) {}

void ScriptedSpeechRecognizer::Stream::start(
    ResultHandler onResult, std::function<void(std::optional<std::string>)> startedDone) {
    onResult_ = std::move(onResult);
    auto self = shared_from_this();
    auto begin = [self, startedDone = std::move(startedDone)] {
        auto error = self->owner_.startError;
        // Set before the callback, and on a start error too, so a `finalize` called from the
        // callback closes at once.
        self->started = true;
        startedDone(error);
        // The list is detached first, so a waiter that calls `cancel` does not clear it during the
        // loop.
        for (auto& waiter : std::exchange(self->afterStart_, {})) waiter();
    };
    (void)owner_.runtime_.mainQueue().asyncAfter(seconds(owner_.startDelay), std::move(begin));
}

void ScriptedSpeechRecognizer::Stream::push(const AudioBuffer& buffer) {
    if (inputEnded || cancelled) return;
    ++pushes;
    pushedSamples += buffer.samples.size();
    const auto& cues = owner_.cues;
    while (nextCue_ < cues.size() && cues[nextCue_].afterSamples <= pushedSamples) {
        // The cue is used up even if its volatile result is then skipped. Cues must be in
        // ascending order, as the loop stops at the first one not reached: with cues at 100 and
        // 200, one push of 250 samples passes both.
        const auto& cue = cues[nextCue_++];
        if (cue.result.isFinal || volatileResults) deliver(cue.result);
    }
}

void ScriptedSpeechRecognizer::Stream::deliver(SpeechResult result) {
    auto self = shared_from_this();
    owner_.runtime_.mainQueue().async([self, result = std::move(result)] {
        // Checked when the task runs, so cancelling also drops results already queued.
        if (!self->cancelled && self->onResult_) self->onResult_(result);
    });
}

void ScriptedSpeechRecognizer::Stream::finalize(std::function<void()> done) {
    auto self = shared_from_this();
    auto closing = [self, done = std::move(done)] {
        self->finalized = true;
        for (const auto& result : self->owner_.closing) self->deliver(result);
        // Posted after the closing results, so that `done` follows them.
        self->owner_.runtime_.mainQueue().async(done);
    };
    // Without a result handler, as before `start`, there is no start to wait for. With a start
    // still pending, closing waits for it.
    if (!onResult_ || started)
        closing();
    else
        afterStart_.push_back(std::move(closing));
}

void ScriptedSpeechRecognizer::Stream::cancel() {
    cancelled = true;
    // A `finalize` still waiting for the start is dropped, and its `done` is not called.
    afterStart_.clear();
}

}  // namespace orvane::platform
