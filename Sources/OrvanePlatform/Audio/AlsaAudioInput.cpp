/*
 * Reads sound from one ALSA PCM and passes blocks of a fixed frame count to the tap on a capture
 * thread. `start` opens the PCM if needed and launches that thread; `stop` wakes it through an
 * eventfd, joins it and closes the PCM. `lock_` covers the engine's state, `tapLock_` the tap.
 * When a read fails for good, the capture thread starts a notifier thread, which calls `stop` and
 * then the observers.
 */
#include "Audio/AlsaAudioInput.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace orvane::platform {

AlsaAudioInput::AlsaAudioInput(DeviceList devices, std::string pcmName)
    : devices_(std::move(devices)), pcmName_(std::move(pcmName)) {}

AlsaAudioInput::~AlsaAudioInput() {
    stop();
    std::lock_guard guard(lock_);
    if (notifier_.joinable()) {
        // The last owner may let go from inside the notice itself.
        if (notifier_.get_id() == std::this_thread::get_id())
            notifier_.detach();
        else
            notifier_.join();
    }
}

bool AlsaAudioInput::setDevice(std::uint32_t deviceID) {
    // The list is fetched before `lock_` is taken. The match's `uid` serves as the PCM name, and
    // an unknown id leaves the present input alone.
    for (const auto& device : devices_())
        if (device.id == deviceID) {
            std::lock_guard guard(lock_);
            // Choosing the same PCM again keeps it open; a different one is opened by the next
            // `openLocked`.
            if (pcmName_ != device.uid) {
                closeLocked();
                pcmName_ = device.uid;
            }
            return true;
        }
    return false;
}

// An empty result means success, also when the PCM was open already. The caller holds `lock_`.
std::optional<std::string> AlsaAudioInput::openLocked() {
    if (pcm_) return std::nullopt;
    snd_pcm_t* pcm = nullptr;
    int status = snd_pcm_open(&pcm, pcmName_.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (status < 0) return pcmName_ + ": " + snd_strerror(status);
    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_hw_params_alloca(&params);
    // These are wishes: the `_near` setters write back what the device grants, so 16000 Hz mono
    // may become 48000 Hz stereo, and `format_` records the outcome. For 1024 frames the buffer
    // asked for is 8192, about half a second at 16000 Hz.
    unsigned rate = 16000, channels = 1;
    snd_pcm_uframes_t period = frames_, buffer = frames_ * 8;
    int dir = 0;
    if ((status = snd_pcm_hw_params_any(pcm, params)) < 0 ||
        (status = snd_pcm_hw_params_set_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
        (status = snd_pcm_hw_params_set_format(pcm, params, SND_PCM_FORMAT_FLOAT_LE)) < 0 ||
        (status = snd_pcm_hw_params_set_channels_near(pcm, params, &channels)) < 0 ||
        (status = snd_pcm_hw_params_set_rate_near(pcm, params, &rate, &dir)) < 0 ||
        (status = snd_pcm_hw_params_set_period_size_near(pcm, params, &period, &dir)) < 0 ||
        (status = snd_pcm_hw_params_set_buffer_size_near(pcm, params, &buffer)) < 0 ||
        (status = snd_pcm_hw_params(pcm, params)) < 0) {
        snd_pcm_close(pcm);
        return pcmName_ + ": " + snd_strerror(status);
    }
    // Set only once the whole setup succeeded, so a failed open leaves `pcm_` null and can be
    // tried again.
    pcm_ = pcm;
    format_ = {static_cast<double>(rate), channels};
    return std::nullopt;
}

void AlsaAudioInput::closeLocked() {
    if (pcm_) snd_pcm_close(std::exchange(pcm_, nullptr));
    format_ = {};
}

// Opens the device as a side effect, since the granted format is known only then.
AudioFormat AlsaAudioInput::inputFormat() {
    std::lock_guard guard(lock_);
    if (openLocked()) return {};
    return format_;
}

std::optional<std::string> AlsaAudioInput::defaultDeviceName() {
    return std::string("default");
}

// The format argument is not used: buffers carry the device's own. A running capture keeps the
// frame count it was started with.
void AlsaAudioInput::installTap(std::uint32_t frames, AudioFormat, TapBlock block) {
    {
        std::lock_guard guard(lock_);
        frames_ = frames == 0 ? 1024 : frames;
    }
    std::lock_guard guard(tapLock_);
    tap_ = std::move(block);
}

void AlsaAudioInput::removeTap() {
    // The tap runs under this lock, so a call in progress is waited for. The tap must not call
    // this itself, as the mutex is not recursive.
    std::lock_guard guard(tapLock_);
    tap_ = nullptr;
}

void AlsaAudioInput::prepare() {
    std::lock_guard guard(lock_);
    (void)openLocked();
}

std::optional<std::string> AlsaAudioInput::start() {
    std::lock_guard guard(lock_);
    if (captureThread_.joinable()) return std::nullopt;
    if (auto error = openLocked()) return error;
    if (int status = snd_pcm_prepare(pcm_); status < 0)
        return pcmName_ + ": " + snd_strerror(status);
    // The capture thread polls before its first read, so the stream has to be running already.
    if (int status = snd_pcm_start(pcm_); status < 0) return pcmName_ + ": " + snd_strerror(status);
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_ < 0) return std::string("cannot make a wake descriptor");
    captureThread_ = std::thread([this, pcm = pcm_, format = format_, frames = frames_,
                                  wake = wake_] { capture(pcm, format, frames, wake); });
    return std::nullopt;
}

void AlsaAudioInput::stop() {
    std::thread thread;
    int wake;
    {
        std::lock_guard guard(lock_);
        // Moved out under the lock but joined outside it, because the capture thread takes `lock_`
        // in `deviceLost`.
        thread = std::move(captureThread_);
        wake = std::exchange(wake_, -1);
    }
    if (thread.joinable()) {
        // The capture thread never reads the counter back, so the descriptor stays readable even
        // if the thread has not reached `poll` yet.
        const std::uint64_t one = 1;
        (void)!::write(wake, &one, sizeof one);
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
    if (wake >= 0) ::close(wake);
    std::lock_guard guard(lock_);
    if (pcm_) snd_pcm_drop(pcm_);
    closeLocked();
}

void AlsaAudioInput::capture(snd_pcm_t* pcm, AudioFormat format, std::uint32_t frames, int wake) {
    const int count = snd_pcm_poll_descriptors_count(pcm);
    if (count <= 0) return;
    std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
    fds[0] = {wake, POLLIN, 0};
    snd_pcm_poll_descriptors(pcm, fds.data() + 1, static_cast<unsigned>(count));
    std::vector<float> period(std::size_t(frames) * format.channels);
    // Frames gathered so far, kept across polls because several reads may fill one block. With 400
    // of 1024 stereo frames in, the next read writes from float 800 and asks for 624 frames.
    std::size_t have = 0;
    bool lost = false;
    while (!lost) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents & POLLIN) break;
        for (;;) {
            const auto n =
                snd_pcm_readi(pcm, period.data() + have * format.channels, frames - have);
            if (n == -EAGAIN) break;
            if (n == -EPIPE) {
                snd_pcm_prepare(pcm);
                snd_pcm_start(pcm);
                continue;
            }
            if (n == -ESTRPIPE) {
                // EAGAIN means the device is still waking up. If it cannot resume, it is prepared
                // and started anew.
                int status;
                while ((status = snd_pcm_resume(pcm)) == -EAGAIN) ::usleep(10'000);
                if (status < 0) {
                    snd_pcm_prepare(pcm);
                    snd_pcm_start(pcm);
                }
                continue;
            }
            if (n < 0) {
                lost = true;
                break;
            }
            have += static_cast<std::size_t>(n);
            if (have < frames) {
                if (n == 0) break;
                continue;
            }
            have = 0;
            {
                std::lock_guard guard(tapLock_);
                if (tap_) tap_(AudioBuffer{format, period});
            }
            // Back to `poll` after each period, so that a device that always has data
            // (a file) still hears the wake descriptor.
            break;
        }
    }
    if (lost) deviceLost();
}

void AlsaAudioInput::deviceLost() {
    std::thread previous;
    {
        std::lock_guard guard(lock_);
        previous = std::move(notifier_);
    }
    // Assigning over a joinable `std::thread` would terminate the program, so the earlier notifier
    // is joined first, and without `lock_`, which its own body takes.
    if (previous.joinable()) previous.join();
    std::lock_guard guard(lock_);
    notifier_ = std::thread([this] {
        // Observers attach again from here, so the engine is stopped first (this joins the
        // capture thread, which ends right after handing over).
        stop();
        std::vector<std::function<void()>> observers;
        {
            std::lock_guard guard(lock_);
            // Copied so that the handlers run without `lock_` and can call back into the engine.
            for (auto& [id, handler] : observers_) observers.push_back(handler);
        }
        for (auto& handler : observers) handler();
    });
}

Subscription AlsaAudioInput::onConfigurationChange(std::function<void()> handler) {
    std::lock_guard guard(lock_);
    const int id = nextObserver_++;
    observers_[id] = std::move(handler);
    // The closure holds a plain pointer to the engine, so it may run only while the engine lives.
    return Subscription([this, id] {
        std::lock_guard guard(lock_);
        observers_.erase(id);
    });
}

}  // namespace orvane::platform
