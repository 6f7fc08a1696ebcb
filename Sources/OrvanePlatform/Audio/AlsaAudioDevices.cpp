/*
 * Lists capture devices through ALSA's name hints, reads the lid state and makes inputs. ALSA's
 * hints are copied into plain text and then filtered by AlsaDeviceList, which gets cardDriver to
 * look up a card. ALSA's error handler is process-wide, so its messages reach the log through a
 * global function that the constructor sets and the destructor empties, both under logLock.
 */
#include "Audio/AlsaAudioDevices.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "Audio/AlsaAudioInput.h"
#include "Audio/AlsaDeviceList.h"

namespace orvane::platform {
namespace {

std::mutex logLock;
std::function<void(const std::string&)>& alsaLog() {
    static std::function<void(const std::string&)> log;
    return log;
}

// The log runs with logLock held, so it must not cause another ALSA error on the same thread: the
// mutex is not recursive.
void alsaError(const char* file, int line, const char* function, int error, const char* format,
               ...) {
    char message[512];
    va_list arguments;
    va_start(arguments, format);
    // A longer message is cut to 511 characters and its terminator.
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    std::string text = "voice alsa " + std::string(file ? file : "?") + ":" + std::to_string(line) +
                       " " + (function ? function : "?") + ": " + message;
    if (error) text += std::string(": ") + snd_strerror(error);
    std::lock_guard guard(logLock);
    if (alsaLog()) alsaLog()(text);
}

std::optional<std::string> cardDriver(const std::string& card) {
    snd_ctl_t* control = nullptr;
    // SND_CTL_NONBLOCK keeps the open from waiting on a control another program holds.
    if (snd_ctl_open(&control, ("hw:CARD=" + card).c_str(), SND_CTL_NONBLOCK) < 0)
        return std::nullopt;
    snd_ctl_card_info_t* info = nullptr;
    snd_ctl_card_info_malloc(&info);
    std::optional<std::string> driver;
    if (snd_ctl_card_info(control, info) == 0) driver = snd_ctl_card_info_get_driver(info);
    snd_ctl_card_info_free(info);
    snd_ctl_close(control);
    return driver;
}

}  // namespace

AlsaAudioDevices::AlsaAudioDevices(std::function<void(const std::string&)> log,
                                   std::string lidFolder)
    : lidFolder_(std::move(lidFolder)) {
    std::lock_guard guard(logLock);
    alsaLog() = std::move(log);
    snd_lib_error_set_handler(&alsaError);
}

AlsaAudioDevices::~AlsaAudioDevices() {
    // The handler stays installed in ALSA; finding the log empty, it drops the message.
    std::lock_guard guard(logLock);
    alsaLog() = nullptr;
}

std::vector<AudioDevice> AlsaAudioDevices::inputDevices() {
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints) return {};
    std::vector<AlsaDeviceList::Hint> list;
    for (void** hint = hints; *hint; ++hint) {
        auto take = [&](const char* id) {
            char* value = snd_device_name_get_hint(*hint, id);
            std::string text = value ? value : "";
            // ALSA allocates each hint string for the caller to free, and gives null for a missing
            // one; a null IOID marks a device that both plays and records.
            std::free(value);
            return text;
        };
        list.push_back({take("NAME"), take("DESC"), take("IOID")});
    }
    snd_device_name_free_hint(hints);
    return AlsaDeviceList::inputs(list, cardDriver);
}

bool AlsaAudioDevices::isLidClosed() {
    std::error_code error;
    // With the error code, a folder that cannot be opened yields no entries and the answer is
    // false.
    for (const auto& entry : std::filesystem::directory_iterator(lidFolder_, error)) {
        std::ifstream state(entry.path() / "state");
        if (!state) continue;
        std::stringstream text;
        text << state.rdbuf();
        // The first readable state file decides; later entries are not looked at.
        return AlsaDeviceList::saysClosed(text.str());
    }
    return false;
}

std::unique_ptr<AudioInput> AlsaAudioDevices::makeInput() {
    // The callback holds a bare this, so this object must outlive its use.
    return std::make_unique<AlsaAudioInput>([this] { return inputDevices(); });
}

}  // namespace orvane::platform
