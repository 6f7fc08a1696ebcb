/*
 * Answers speech-model calls from a script and counts them, with no model behind any of it. Both
 * kinds of load go through one routine that counts the request, reports progress while sleeping on
 * the runtime, and then gives the scripted failure or a handle. The other calls answer at once.
 * The script and the counts share one mutex, which is released before progress callbacks and
 * sleeps, so a callback may itself call the library.
 */
#include "Sim/FakeSpeechModelLibrary.h"

namespace orvane::platform {

namespace {
// The int only makes the handle non-null; each call allocates its own, so two live handles differ.
SpeechModelLibrary::Handle token() {
    return std::make_shared<int>(0);
}
}  // namespace

void FakeSpeechModelLibrary::setScript(Script script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

FakeSpeechModelLibrary::Script FakeSpeechModelLibrary::script() const {
    std::lock_guard lock(mutex_);
    return script_;
}

FakeSpeechModelLibrary::Counts FakeSpeechModelLibrary::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

bool FakeSpeechModelLibrary::transcriptionModelsOnDisk() {
    std::lock_guard lock(mutex_);
    return script_.transcriptionOnDisk;
}

bool FakeSpeechModelLibrary::ctcModelsOnDisk() {
    std::lock_guard lock(mutex_);
    return script_.ctcOnDisk;
}

Result<SpeechModelLibrary::Handle, std::string> FakeSpeechModelLibrary::load(
    const std::vector<double>& steps, const std::optional<std::string>& failure,
    const Progress& progress, bool transcription) {
    double seconds;
    {
        std::lock_guard lock(mutex_);
        seconds = script_.stepSeconds;
        // Counted before the outcome is known, so a load that fails still counts.
        ++(transcription ? counts_.transcriptionLoads : counts_.ctcLoads);
    }
    // The lock is not held across the sleeps: other callers run meanwhile.
    for (double fraction : steps) {
        if (progress) progress(fraction);
        runtime_.sleepFor(seconds);
    }
    // A load without progress steps still takes one step's time. With steps 0.2 and 0.7 and 0.1
    // seconds each, the loop above has already slept 0.2 seconds.
    if (steps.empty()) runtime_.sleepFor(seconds);
    if (failure) return Failure{*failure};
    // Read from the script in force now, not from the caller's copy: a script set during the
    // sleeps decides whether the load reaches the disk flags.
    std::lock_guard lock(mutex_);
    if (script_.loadsPutOnDisk)
        (transcription ? script_.transcriptionOnDisk : script_.ctcOnDisk) = true;
    return token();
}

Result<SpeechModelLibrary::Handle, std::string> FakeSpeechModelLibrary::loadTranscriptionModels(
    const Progress& progress) {
    // The copy must live through the load, which holds references into it; replacing the script
    // meanwhile cannot disturb the loop over the steps.
    const Script s = script();
    return load(s.transcriptionProgress, s.transcriptionFailure, progress, true);
}

Result<SpeechModelLibrary::Handle, std::string> FakeSpeechModelLibrary::loadCTCModels(
    const Progress& progress) {
    const Script s = script();
    return load(s.ctcProgress, s.ctcFailure, progress, false);
}

Result<SpeechModelLibrary::Handle, std::string> FakeSpeechModelLibrary::makeRecognizer(
    const Handle&) {
    std::lock_guard lock(mutex_);
    ++counts_.recognizers;
    if (script_.recognizerFailure) return Failure{*script_.recognizerFailure};
    return token();
}

Result<SpeechModelLibrary::Transcript, std::string> FakeSpeechModelLibrary::transcribe(
    const Handle&, const std::vector<float>&) {
    std::lock_guard lock(mutex_);
    ++counts_.transcriptions;
    if (script_.transcribeFailure) return Failure{*script_.transcribeFailure};
    return script_.transcript;
}

Result<SpeechModelLibrary::Handle, std::string> FakeSpeechModelLibrary::makeBoostingSession(
    const std::vector<std::string>& terms, const BoostingSettings&, const Handle&) {
    std::lock_guard lock(mutex_);
    // Checked before counting, unlike in makeRecognizer: a refused session changes neither the
    // count nor the last terms.
    if (script_.boostingFailure) return Failure{*script_.boostingFailure};
    ++counts_.sessions;
    counts_.lastTerms = terms;
    return token();
}

std::optional<std::string> FakeSpeechModelLibrary::rescore(const Handle&, const Transcript&,
                                                           const std::vector<float>&) {
    std::lock_guard lock(mutex_);
    ++counts_.rescores;
    return script_.rescored;
}

}  // namespace orvane::platform
