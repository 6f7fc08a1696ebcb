/*
 * Reads and stores the preferred speech recogniser, and settles which text a finished take ends up
 * with. The live transcript serves as the fallback, and the engine's text replaces it when the
 * mode allows a second pass, the take is long enough and an engine exists. Each path ends in one
 * `done` call, made either before `finalText` returns or in the engine's callback.
 */
#include "Voice/VoiceRecognizerChoice.h"

#include "Support/UnicodeText.h"

namespace orvane {

VoiceRecognizer VoiceRecognizerChoice::current(platform::Preferences& preferences,
                                               platform::SpeechModelLibrary* models) {
    std::optional<std::string_view> raw;
    const auto stored =
        preferences.get(platform::Preferences::ownDomain, voiceRecognizerPreference);
    if (stored && stored->string()) raw = *stored->string();
    // The presence test only runs when nothing valid is stored.
    if (raw && voiceRecognizer(*raw)) return *voiceRecognizer(*raw);
    return storedVoiceRecognizer(std::nullopt, ParakeetEngine::bothModelSetsOnDisk(models));
}

void VoiceRecognizerChoice::setCurrent(platform::Preferences& preferences,
                                       VoiceRecognizer recognizer) {
    preferences.set(platform::Preferences::ownDomain, voiceRecognizerPreference,
                    platform::PlistValue{std::string(rawValue(recognizer))});
}

void VoiceRecognizerChoice::finalText(VoiceRecognizer recognizer, ParakeetEngine* engine,
                                      const std::string& live, std::vector<float> samples,
                                      const VoiceVocabulary& vocabulary,
                                      std::function<void(double)> onRecognition,
                                      platform::Runtime& runtime,
                                      std::function<void(std::optional<std::string>)> done) {
    std::optional<std::string> fallback;
    // `parakeetOnly` keeps this empty, which later lets a failure be told from silence.
    if (recognizer != VoiceRecognizer::parakeetOnly) fallback = vocabulary.canonicalizing(live);
    // 3,999 samples end here, while 4,000 go on to the engine.
    if (recognizer == VoiceRecognizer::apple || samples.size() < minimumSamples) {
        done(fallback.value_or(""));
        return;
    }
    if (!engine) {
        done(fallback);
        return;
    }
    const double started = runtime.clock().uptimeSeconds();
    // The callback may run after this call has returned, so it owns copies of the fallback and the
    // vocabulary; `runtime` is held by reference and must outlive it.
    engine->transcribe(
        std::move(samples), vocabulary.terms(),
        [fallback, vocabulary, onRecognition = std::move(onRecognition), done = std::move(done),
         started, &runtime](Result<std::string, std::string> text) {
            if (!text) return done(fallback);
            // Blank text counts as a success that heard nothing: `parakeetOnly` gets "" here, but
            // no value when the engine fails.
            if (UnicodeText::trimmingWhitespace(*text).empty()) return done(fallback.value_or(""));
            if (onRecognition) onRecognition(runtime.clock().uptimeSeconds() - started);
            done(vocabulary.canonicalizing(*text));
        });
}

}  // namespace orvane
