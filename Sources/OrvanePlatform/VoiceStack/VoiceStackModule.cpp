#include "VoiceStack/VoiceStackModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "Voice/VoiceCommandLanguage.h"

namespace orvane::platform {

namespace {

constexpr const char* moduleName = "orvane-voice.so";

// The module calls these in the program, which exports them (`orvane_voice_stack_host` in
// CMake); naming them here keeps them linked though nothing else in the program calls them.
struct CalledByTheModule {
    decltype(&VoiceCommandLanguage::make) make;
    decltype(&VoiceCommandLanguage::heard) heard;
    decltype(&VoiceCommandLanguage::spokenWords) spokenWords;
};
[[gnu::used]] const CalledByTheModule calledByTheModule{
    &VoiceCommandLanguage::make, &VoiceCommandLanguage::heard, &VoiceCommandLanguage::spokenWords};

}  // namespace

std::string VoiceStackModule::besideProgram() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return moduleName;
    const auto folder = program.parent_path();
    const auto beside = folder / moduleName;
    if (std::filesystem::exists(beside, error)) return beside.string();
    const auto underPrefix = folder.parent_path() / "lib" / "orvane" / moduleName;
    if (std::filesystem::exists(underPrefix, error)) return underPrefix.string();
    return beside.string();
}

Result<const VoiceStackEntry*, std::string> VoiceStackModule::open(const std::string& path) {
    // Bound at once, so that a missing library or symbol shows here and not in a take.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        return Failure{std::string(why ? why : "cannot open " + path)};
    }
    using Entry = const VoiceStackEntry* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, voiceStackEntryName));
    if (!entry) return Failure{path + " has no " + voiceStackEntryName};
    const VoiceStackEntry* given = entry();
    if (!given || given->layout != VoiceStackEntry::currentLayout || !given->makeRecognizer ||
        !given->makeAudioFiles)
        return Failure{path + " is from another build of Tindra"};
    return given;
}

}  // namespace orvane::platform
