// The sample-recording session of the voice controller: prompts for the bench phrases, and
// each take stored as a pair of files for the voice bench.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Persistence/AtomicFile.h"
#include "Support/UUIDSource.h"
#include "Voice/VoiceController.h"
#include "Voice/VoiceSamples.h"
#include "Voice/VoiceScoring.h"

namespace orvane {

namespace {

std::string systemError(const std::filesystem::path& path, int code) {
    return FileError{path.string(), code}.description();
}

/// Writes a take to `target` so that the file there is always a whole recording: the audio
/// goes to a temporary file of the folder (made for the owner alone, named as the folder's
/// other temporary files so a clean-up knows it), is flushed, and is renamed into place.
Result<void, std::string> writeTake(platform::AudioFiles& files, const std::vector<float>& samples,
                                    const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path();
    const std::filesystem::path temporary =
        folder / (".orvane-" + RandomUUIDSource().next() + ".tmp");
    const int created =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (created < 0) return Failure{systemError(temporary, errno)};
    ::close(created);
    auto fail = [&](std::string error) -> Result<void, std::string> {
        ::unlink(temporary.c_str());
        return Failure{std::move(error)};
    };
    auto written = VoiceTranscriber::write(files, samples, temporary.string());
    if (!written) return fail(written.error());
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return fail(systemError(temporary, errno));
    const bool flushed = ::fsync(fd) == 0;
    const int flushError = errno;
    struct stat info {};
    const bool empty = ::fstat(fd, &info) == 0 && info.st_size == 0;
    ::close(fd);
    if (!flushed) return fail(systemError(temporary, flushError));
    // A sound file always has a header: a writer that put nothing on disk (the sim's keeps
    // its files in memory) must not leave an empty recording for the bench to fail on.
    if (empty) return fail(temporary.string() + ": the sound file was not written to disk");
    if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(systemError(target, errno));
    if (const int folderFD = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folderFD >= 0) {
        ::fsync(folderFD);
        ::close(folderFD);
    }
    return {};
}

}  // namespace

void VoiceController::startRecordingSession() {
    if (listening_ || testing_) return;
    recordingFolder_ = VoiceSamples::defaultFolder();
    // A folder that cannot be made shows up at the first save.
    (void)VoiceSamples::makeFolder(recordingFolder_);
    recordingIndex_ = 0;
    hotkey_->watchOtherInput();
    hotkey_->stopWatchingOtherInputSoon(1.0);
    promptRecording();
}

void VoiceController::promptRecording() {
    if (repromptTimer_) repromptTimer_->cancel();
    repromptTimer_.reset();
    if (!recordingIndex_) return;
    const std::vector<std::string>& phrases = VoiceBenchPhrases::all;
    const std::size_t index = *recordingIndex_;
    if (index >= phrases.size()) {
        recordingIndex_.reset();
        hud_.show(VoiceHUD::Phase::done(
            "Recorded " + std::to_string(phrases.size()) + " phrases. Thank you!", false));
        return;
    }
    const std::string key(label(VoiceHotkey::currentTrigger(services_.preferences)));
    hud_.show(VoiceHUD::Phase::listening("Hold " + key + " and say (" + std::to_string(index + 1) +
                                         "/" + std::to_string(phrases.size()) + "):\n\u201C" +
                                         phrases[index] + "\u201D"));
}

void VoiceController::saveRecording(const std::vector<float>& samples, std::size_t index) {
    const std::vector<std::string>& phrases = VoiceBenchPhrases::all;
    if (index >= phrases.size()) return;
    const std::filesystem::path target =
        recordingFolder_ / (VoiceSamples::baseName(index) + ".wav");
    std::optional<std::string> failure;
    if (auto audio = writeTake(services_.hearing.files, samples, target); !audio)
        failure = audio.error();
    else if (auto text = VoiceSamples::writePhrase(recordingFolder_, index, phrases[index]); !text)
        failure = text.error().description();
    if (!failure) {
        // A session ended with Esc while this take finished keeps its files and asks no more.
        if (recordingIndex_) recordingIndex_ = index + 1;
        promptRecording();
        return;
    }
    // The failure stays readable for a moment before the same phrase is asked again, unless
    // the user already holds the key for it.
    hud_.show(VoiceHUD::Phase::failed("Could not save the recording: " + *failure));
    if (repromptTimer_) repromptTimer_->cancel();
    repromptTimer_ = services_.runtime.mainQueue().asyncAfter(
        delayFromSeconds(failureSeconds), [weak = weak_from_this(), index] {
            auto self = weak.lock();
            if (self && self->recordingIndex_ == index && !self->listening_)
                self->promptRecording();
        });
}

}  // namespace orvane
