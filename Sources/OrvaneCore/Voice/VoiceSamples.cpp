/*
 * Names, creates and fills the folder of recorded takes. A caller makes the folder first, then
 * writes a phrase's text into it under a number counted from one.
 */
#include "Voice/VoiceSamples.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "Persistence/AtomicFile.h"
#include "Protocol/OrvanePaths.h"

namespace orvane {

std::filesystem::path VoiceSamples::defaultFolder() {
    return OrvanePaths::dataHome() / "orvane" / "voice-samples";
}

std::string VoiceSamples::baseName(std::size_t index) {
    char name[24];
    std::snprintf(name, sizeof name, "%02zu", index + 1);
    return name;
}

Result<void, FileError> VoiceSamples::makeFolder(const std::filesystem::path& folder) {
    std::filesystem::path path;
    // Goes from the root down so that a parent exists before its child: "/a/b" tries "/", "/a",
    // then "/a/b".
    for (const auto& part : folder) {
        path /= part;
        if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) continue;
        return Failure{FileError{path.string(), errno}};
    }
    // mkdir gives EEXIST for a plain file too, so the final path must still prove to be a
    // directory.
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return Failure{FileError{folder.string(), errno}};
    if (!S_ISDIR(info.st_mode)) return Failure{FileError{folder.string(), ENOTDIR}};
    return {};
}

Result<void, FileError> VoiceSamples::writePhrase(const std::filesystem::path& folder,
                                                  std::size_t index, const std::string& phrase) {
    return AtomicFile::write(folder / (baseName(index) + ".txt"), phrase);
}

}  // namespace orvane
