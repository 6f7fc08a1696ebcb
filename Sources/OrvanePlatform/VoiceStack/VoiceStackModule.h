#pragma once

#include <string>

#include "Support/Result.h"
#include "VoiceStack/VoiceStackEntry.h"

namespace orvane::platform {

/// The voice module: pocketsphinx, espeak-ng, libsndfile and libsamplerate with the code over
/// them, about 25 libraries that a daemon nobody talks to never needs resident. Opened on
/// first use and never closed (its threads and decoders may outlive any one caller).
struct VoiceStackModule {
    /// Where the module sits beside the running program, or under `lib/orvane/` of its
    /// prefix when it is not there.
    static std::string besideProgram();
    /// The module's entry; the error says why it could not be opened. Any thread; opening the
    /// same path again gives the same entry.
    static Result<const VoiceStackEntry*, std::string> open(const std::string& path);
};

}  // namespace orvane::platform
