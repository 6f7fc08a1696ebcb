/*
 * Handles audio files outside a live session: loading samples, saving them, and transcribing a
 * file from its path. Loading checks the file's stated format and length before reading any audio,
 * then converts only if the format differs from the recording format. Transcription picks a
 * locale, waits for its speech assets and then hands the path to the recogniser, so it does not go
 * through the loader or its length limit. Failures come back as results, not exceptions.
 */
#include <cstdint>
#include <cstdio>
#include <limits>

#include "VoiceTranscriber.h"

namespace orvane {
namespace {

// Strips spaces and tabs but keeps line breaks. For " hi " the first kept index is 1 and the last
// is 2, so the length is 2 - 1 + 1 = 2.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string describe(platform::AudioFormat format) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f Hz \u00d7 %u", format.sampleRate, format.channels);
    return text;
}

}  // namespace

Result<std::vector<float>, std::string> VoiceTranscriber::read(platform::AudioFiles& files,
                                                               const std::string& path) {
    auto info = files.info(path);
    if (!info) return Failure{info.error()};
    const auto& format = info->format;
    // The length check below divides by the rate, so a zero or NaN rate has to be turned away
    // first.
    if (!(format.sampleRate > 0) || format.channels == 0)
        return Failure{path + ": no audio in the file (" + describe(format) + ")"};
    // Checked on the file's info alone, so an overlong file is never loaded. At 48,000 Hz,
    // 28,800,000 frames are exactly 600 seconds and pass; one frame more is refused.
    if (info->frames > std::numeric_limits<std::uint32_t>::max() ||
        static_cast<double>(info->frames) / format.sampleRate > maximumFileSeconds) {
        char length[32];
        // Shown in minutes: 630 seconds reads as "10.5".
        std::snprintf(length, sizeof length, "%.1f",
                      static_cast<double>(info->frames) / format.sampleRate / 60);
        return Failure{path + " is " + length +
                       " minutes long; voice files may be at most 10 minutes"};
    }
    auto buffer = files.read(path);
    if (!buffer) return Failure{buffer.error()};
    // Audio already in the recording format is moved out without a converter.
    if (buffer->format == recordingFormat) return std::move(buffer->samples);
    auto converter = files.makeConverter(buffer->format, recordingFormat);
    auto converted = convert(*buffer, recordingFormat, converter.get());
    if (!converted || converted->format.channels == 0)
        return Failure{path + ": cannot convert " + describe(buffer->format) + " to 16000 Hz mono"};
    return converted->channel(0);
}

Result<void, std::string> VoiceTranscriber::write(platform::AudioFiles& files,
                                                  const std::vector<float>& samples,
                                                  const std::string& path) {
    // Keeps the frame count within 32 bits, the same bound `read` puts on a file.
    if (samples.size() > std::numeric_limits<std::uint32_t>::max())
        return Failure{path + ": too many samples for one file"};
    return files.writeWAV(platform::AudioBuffer{recordingFormat, samples}, path);
}

void VoiceTranscriber::transcribe(VoiceHearing& hearing, const std::string& path,
                                  const std::vector<std::string>& vocabulary,
                                  std::function<void(Result<std::string, Error>)> done) {
    auto& recognizer = hearing.recognizer;
    auto locale = recognizer.supportedLocale(hearing.userLocale);
    // US English stands in when the user's locale is not supported.
    if (!locale) locale = recognizer.supportedLocale("en-US");
    if (!locale) {
        done(Failure{Error::of(StartError::noLocale)});
        return;
    }
    // `path`, the locale and the vocabulary are copied because the callback may come after this
    // call returns; the recogniser is held by reference, so `hearing` must outlive the work.
    recognizer.ensureAssets(*locale, [&recognizer, path, locale = *locale, vocabulary,
                                      done = std::move(done)](
                                         std::optional<std::string> error) mutable {
        if (error) {
            done(Failure{Error::platform(*error)});
            return;
        }
        recognizer.transcribeFile(path, locale, vocabulary,
                                  [done = std::move(done)](Result<std::string, std::string> text) {
                                      if (!text)
                                          done(Failure{Error::platform(text.error())});
                                      else
                                          done(trimmed(*text));
                                  });
    });
}

}  // namespace orvane
