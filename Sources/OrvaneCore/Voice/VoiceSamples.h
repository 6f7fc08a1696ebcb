#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Persistence/FileError.h"
#include "Support/Result.h"

namespace orvane {

/// The folder of a sample-recording session's takes: per phrase `NN.wav` (the audio) and
/// `NN.txt` (the phrase), NN counting from 01. It is always "voice-samples" in the
/// program's folder of the user's data directory, whatever data directory a daemon runs
/// with, so the bench finds every session's takes. The files hold the user's voice: the
/// folder is the owner's alone (0700) and every file 0600.
struct VoiceSamples {
    VoiceSamples() = delete;

    /// "<$XDG_DATA_HOME or ~/.local/share>/orvane/voice-samples", read afresh each call.
    static std::filesystem::path defaultFolder();
    /// "01" for index 0: at least two digits.
    static std::string baseName(std::size_t index);
    /// Makes `folder` with its missing parents, each made here at 0700.
    static Result<void, FileError> makeFolder(const std::filesystem::path& folder);
    /// Replaces `NN.txt` atomically with `phrase`, nothing added.
    static Result<void, FileError> writePhrase(const std::filesystem::path& folder,
                                               std::size_t index, const std::string& phrase);
};

}  // namespace orvane
