/*
 * Passes sound-file calls on to the voice module's own implementation, which `loaded()` fetches on
 * first need. The public methods ask `loaded()` first and, when it gives null, answer with
 * `error_` as the failure, or with a null converter.
 */
#include "VoiceStack/LoadedAudioFiles.h"

#include <utility>

#include "VoiceStack/VoiceStackModule.h"

namespace orvane::platform {

LoadedAudioFiles::LoadedAudioFiles(std::string modulePath) : modulePath_(std::move(modulePath)) {}

LoadedAudioFiles::~LoadedAudioFiles() = default;

AudioFiles* LoadedAudioFiles::loaded() {
    // The outcome is settled once: a failed open is not tried again, and later calls repeat the
    // same `error_`. Threads arriving meanwhile wait here, so both members can be read afterwards
    // without a lock.
    std::call_once(once_, [this] {
        auto entry = VoiceStackModule::open(modulePath_);
        if (!entry)
            error_ = "sound files cannot be read: " + entry.error();
        else
            files_ = (*entry)->makeAudioFiles();
    });
    return files_.get();
}

Result<AudioFiles::Info, std::string> LoadedAudioFiles::info(const std::string& path) {
    if (auto* files = loaded()) return files->info(path);
    return Failure{error_};
}

Result<AudioBuffer, std::string> LoadedAudioFiles::read(const std::string& path) {
    if (auto* files = loaded()) return files->read(path);
    return Failure{error_};
}

Result<void, std::string> LoadedAudioFiles::writeWAV(const AudioBuffer& buffer,
                                                     const std::string& path) {
    if (auto* files = loaded()) return files->writeWAV(buffer, path);
    return Failure{error_};
}

std::unique_ptr<AudioConverter> LoadedAudioFiles::makeConverter(AudioFormat from, AudioFormat to) {
    if (auto* files = loaded()) return files->makeConverter(from, to);
    return nullptr;
}

}  // namespace orvane::platform
