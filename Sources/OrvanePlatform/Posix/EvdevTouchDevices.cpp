/*
 * Finds touchpads, opens them and delivers their contact frames. createList must list a device
 * before registerCallback or start has an effect on it. A single background thread polls the
 * started devices, passes their libevdev events through each one's assembler and calls its
 * callbacks when a frame is complete. Callers and that thread share the device map, callbacks and
 * watchers under mutex_, and an eventfd interrupts the poll when a device is started, a watcher is
 * added or the object is destroyed.
 */
#include "EvdevTouchDevices.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "EvdevFrameAssembler.h"

namespace orvane::platform {

namespace {

/// The bits of a sysfs capability file: hexadecimal words, the most significant first.
bool sysfsBit(const std::string& path, unsigned bit) {
    std::ifstream in(path);
    std::vector<unsigned long long> words;
    std::string word;
    while (in >> word) words.push_back(std::stoull(word, nullptr, 16));
    // Each word holds one kernel long, so the split depends on the platform. Bit 53 is bit 53 of
    // the last word with 64-bit longs, but bit 21 of the word before it with 32-bit longs.
    const unsigned perWord = sizeof(long) * 8;
    const std::size_t index = bit / perWord;
    // A file that is missing or too short has no such word, and the bit counts as unset.
    if (index >= words.size()) return false;
    return (words[words.size() - 1 - index] >> (bit % perWord)) & 1;
}

double seconds(const input_event& event) {
    return static_cast<double>(event.input_event_sec) +
           static_cast<double>(event.input_event_usec) / 1e6;
}

EvdevDeviceFacts factsOf(libevdev* dev) {
    EvdevDeviceFacts facts;
    facts.pointer = libevdev_has_property(dev, INPUT_PROP_POINTER);
    facts.direct = libevdev_has_property(dev, INPUT_PROP_DIRECT);
    facts.hasPositionX = libevdev_has_event_code(dev, EV_ABS, ABS_MT_POSITION_X);
    facts.hasPositionY = libevdev_has_event_code(dev, EV_ABS, ABS_MT_POSITION_Y);
    // libevdev returns -1 for a device without slots, which becomes 0 here.
    facts.slotCount = std::max(0, libevdev_get_num_slots(dev));
    if (const input_absinfo* x = libevdev_get_abs_info(dev, ABS_MT_POSITION_X)) {
        facts.minimumX = x->minimum;
        facts.maximumX = x->maximum;
    }
    if (const input_absinfo* y = libevdev_get_abs_info(dev, ABS_MT_POSITION_Y)) {
        facts.minimumY = y->minimum;
        facts.maximumY = y->maximum;
    }
    return facts;
}

}  // namespace

// Owns the descriptor and the libevdev context from construction on; erasing the map entry
// releases both. Until a Device exists, createList has to release them itself on each early exit.
struct EvdevTouchDevices::Device {
    std::string path;
    int fd = -1;
    libevdev* dev = nullptr;
    EvdevFrameAssembler assembler;
    bool started = false;
    // The number of the next frame, starting at 0 and carrying on across stop and start.
    std::int32_t frames = 0;
    std::vector<std::pair<FrameCallback, void*>> callbacks;

    Device(std::string p, int f, libevdev* d, const EvdevDeviceFacts& facts)
        : path(std::move(p)), fd(f), dev(d), assembler(facts) {
        // The kernel sends only changes, so fingers already resting on the pad would be missing or
        // misplaced until they moved if the slots were not seeded here.
        assembler.setCurrentSlot(libevdev_get_current_slot(dev));
        for (int slot = 0; slot < facts.slotCount; ++slot)
            assembler.setSlot(slot, libevdev_get_slot_value(dev, slot, ABS_MT_TRACKING_ID),
                              libevdev_get_slot_value(dev, slot, ABS_MT_POSITION_X),
                              libevdev_get_slot_value(dev, slot, ABS_MT_POSITION_Y));
    }
    ~Device() {
        // libevdev_free leaves the descriptor open, hence the separate close after it.
        libevdev_free(dev);
        ::close(fd);
    }
};

EvdevTouchDevices::EvdevTouchDevices(Scheduler& main, std::string folder, std::string sysfsFolder)
    : main_(main), folder_(std::move(folder)), sysfsFolder_(std::move(sysfsFolder)) {}

EvdevTouchDevices::~EvdevTouchDevices() {
    // The flag is set before the wake so that the loop finds it when poll returns. The descriptors
    // are closed only after the join, because the thread polls them until then.
    stopping_ = true;
    wake();
    if (thread_.joinable()) thread_.join();
    if (wakeFD_ >= 0) ::close(wakeFD_);
    if (inotify_ >= 0) ::close(inotify_);
}

bool EvdevTouchDevices::load() {
    std::error_code error;
    return std::filesystem::is_directory(folder_, error);
}

void EvdevTouchDevices::reportUnreadable(const std::string& path, int error) {
    // Other errors, such as a device that vanished since the scan, are passed over silently.
    if (error != EACCES && error != EPERM) return;
    // Only touchpads are named, as far as the world-readable sysfs tells: a pointer with
    // multitouch positions and slots.
    const std::string name = std::filesystem::path(path).filename().string();
    const std::string device = sysfsFolder_ + "/" + name + "/device/";
    if (!sysfsBit(device + "properties", INPUT_PROP_POINTER) ||
        sysfsBit(device + "properties", INPUT_PROP_DIRECT) ||
        !sysfsBit(device + "capabilities/abs", ABS_MT_SLOT) ||
        !sysfsBit(device + "capabilities/abs", ABS_MT_POSITION_X))
        return;
    // insert reports false for a path already in the set, so repeated scans print the message once
    // per path.
    if (!reported_.insert(path).second) return;
    const std::string line = "Tindra: cannot read the touchpad " + path +
                             " (permission denied); add your user to the input group\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::optional<std::vector<TouchDevice>> EvdevTouchDevices::createList() {
    std::error_code error;
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("event", 0) == 0) paths.push_back(entry.path().string());
    }
    // Nothing is returned when the folder cannot be read, which differs from an empty list for a
    // folder without touchpads.
    if (error) return std::nullopt;
    // Directory order is unspecified; sorting makes the numbering of new devices repeatable. The
    // order is by text, so "event10" comes before "event2".
    std::sort(paths.begin(), paths.end());
    std::lock_guard lock(mutex_);
    // Devices gone from the folder are closed; those still there keep their numbers.
    for (auto it = devices_.begin(); it != devices_.end();) {
        if (std::find(paths.begin(), paths.end(), it->second->path) == paths.end() ||
            ::access(it->second->path.c_str(), R_OK) != 0)
            it = devices_.erase(it);
        else
            ++it;
    }
    for (const std::string& path : paths) {
        const bool known = std::any_of(devices_.begin(), devices_.end(),
                                       [&](const auto& d) { return d.second->path == path; });
        if (known) continue;
        // Non-blocking mode matters: readDevice reads until -EAGAIN while holding the mutex, and a
        // blocking read would keep it locked until the next touch.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            reportUnreadable(path, errno);
            continue;
        }
        libevdev* dev = nullptr;
        if (libevdev_new_from_fd(fd, &dev) < 0) {
            ::close(fd);
            continue;
        }
        // Opening succeeds for keyboards and mice too, so the choice is made here and rejected
        // devices are closed again at once.
        const EvdevDeviceFacts facts = factsOf(dev);
        if (!EvdevFrameAssembler::isTouchpad(facts) ||
            libevdev_set_clock_id(dev, CLOCK_MONOTONIC) < 0) {
            libevdev_free(dev);
            ::close(fd);
            continue;
        }
        // Numbers only count up, so one held for a removed device never comes to mean another
        // device.
        devices_.emplace(nextDevice_++, std::make_unique<Device>(path, fd, dev, facts));
    }
    std::vector<TouchDevice> list;
    for (const auto& [id, device] : devices_) list.push_back(id);
    return list;
}

void EvdevTouchDevices::registerCallback(TouchDevice device, FrameCallback callback,
                                         void* context) {
    // An unknown device number is ignored. Registering the same pair twice makes it run twice per
    // frame, and one unregisterCallback removes both.
    std::lock_guard lock(mutex_);
    if (auto found = devices_.find(device); found != devices_.end())
        found->second->callbacks.emplace_back(callback, context);
}

void EvdevTouchDevices::unregisterCallback(TouchDevice device, FrameCallback callback,
                                           void* context) {
    // Frames are delivered under this mutex, so once this returns the callback is not running for
    // this device and will not be called again with this context.
    std::lock_guard lock(mutex_);
    if (auto found = devices_.find(device); found != devices_.end())
        std::erase(found->second->callbacks, std::pair{callback, context});
}

void EvdevTouchDevices::start(TouchDevice device, std::int32_t) {
    {
        // The inner scope releases the mutex before ensureThread, which locks it again; std::mutex
        // is not recursive.
        std::lock_guard lock(mutex_);
        auto found = devices_.find(device);
        if (found == devices_.end()) return;
        found->second->started = true;
    }
    ensureThread();
    // A thread already waiting in poll does not know the new descriptor; waking it makes it
    // rebuild its list.
    wake();
}

void EvdevTouchDevices::stop(TouchDevice device) {
    // No wake is needed, as the loop checks the flag again before reading a device.
    std::lock_guard lock(mutex_);
    if (auto found = devices_.find(device); found != devices_.end()) found->second->started = false;
}

Subscription EvdevTouchDevices::watchDevices(std::function<void()> changed) {
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        // All watchers share one inotify descriptor, made on first use. If the watch cannot be
        // added it goes back to -1, so a later call tries again.
        if (inotify_ < 0) {
            inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            // Attribute changes are watched because a device node can appear before its
            // permissions are set; the change is then what prompts another try at opening it.
            if (inotify_ >= 0 && ::inotify_add_watch(inotify_, folder_.c_str(),
                                                     IN_CREATE | IN_DELETE | IN_ATTRIB |
                                                         IN_MOVED_FROM | IN_MOVED_TO) < 0) {
                ::close(inotify_);
                inotify_ = -1;
            }
        }
        if (inotify_ < 0) return Subscription();
        id = nextWatcher_++;
        watchers_.emplace(id, std::move(changed));
    }
    ensureThread();
    wake();
    // The lambda keeps `this`, so it must not run after this object is destroyed.
    return Subscription([this, id] {
        std::lock_guard lock(mutex_);
        watchers_.erase(id);
    });
}

void EvdevTouchDevices::ensureThread() {
    // Holding the mutex across the check and the start keeps two callers from starting two
    // threads. The eventfd is made first because the thread polls it from its first pass.
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) return;
    wakeFD_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "orvane-touch");
        loop();
    });
}

void EvdevTouchDevices::wake() {
    if (wakeFD_ < 0) return;
    // The eventfd adds up writes until it is read, so several wakes may end as one. A write fails
    // for a full counter, but then the descriptor is readable anyway, so the result is not needed.
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wakeFD_, &one, sizeof one);
}

void EvdevTouchDevices::loop() {
    while (!stopping_) {
        // The list is rebuilt on each pass: the wake descriptor first, then inotify if there is
        // one, then the started devices in the same order as `polled`.
        std::vector<pollfd> fds{{wakeFD_, POLLIN, 0}};
        std::vector<TouchDevice> polled;
        int inotify = -1;
        {
            std::lock_guard lock(mutex_);
            // The copy records whether this pass has an inotify entry, since watchDevices may set
            // the member while poll waits.
            inotify = inotify_;
            if (inotify >= 0) fds.push_back({inotify, POLLIN, 0});
            for (const auto& [id, device] : devices_)
                if (device->started) {
                    fds.push_back({device->fd, POLLIN, 0});
                    polled.push_back(id);
                }
        }
        // An interrupted poll leaves every revents at 0, so the pass does nothing and the loop
        // starts over. Any other error ends the thread.
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
        if (fds[0].revents & POLLIN) {
            // Reading resets the counter to 0; left unread, it would make every later poll return
            // at once.
            std::uint64_t count;
            [[maybe_unused]] auto got = ::read(wakeFD_, &count, sizeof count);
        }
        // With inotify and two devices the devices sit at 2 and 3, without inotify at 1 and 2.
        std::size_t next = 1;
        if (inotify >= 0) {
            if (fds[next].revents & POLLIN) {
                // The events' contents are not examined. The queue is drained until the
                // non-blocking read fails, and each watcher is then posted to main_ once for the
                // whole batch.
                alignas(inotify_event) char buffer[4096];
                bool changed = false;
                while (::read(inotify, buffer, sizeof buffer) > 0) changed = true;
                if (changed) {
                    std::lock_guard lock(mutex_);
                    for (const auto& [id, watcher] : watchers_) main_.async(watcher);
                }
            }
            ++next;
        }
        for (std::size_t i = 0; i < polled.size(); ++i, ++next) {
            // Errors and hang-ups count as well, so that readDevice meets the failure and clears
            // `started`. Otherwise poll would keep returning immediately for a device that is
            // gone.
            if (!(fds[next].revents & (POLLIN | POLLERR | POLLHUP))) continue;
            std::lock_guard lock(mutex_);
            // The mutex was free during poll, so the device may have been stopped or removed; it
            // is looked up by number instead of keeping a pointer.
            auto found = devices_.find(polled[i]);
            if (found == devices_.end() || !found->second->started) continue;
            readDevice(*found->second);
        }
    }
}

// Reads everything the device has queued. The caller holds the mutex.
void EvdevTouchDevices::readDevice(Device& device) {
    unsigned flags = LIBEVDEV_READ_FLAG_NORMAL;
    for (;;) {
        input_event event;
        const int status = libevdev_next_event(device.dev, flags, &event);
        if (status == -EAGAIN) {
            // In sync mode -EAGAIN means the slots are up to date, so normal reading resumes; in
            // normal mode it means nothing is left to read.
            if (flags == LIBEVDEV_READ_FLAG_SYNC) {
                flags = LIBEVDEV_READ_FLAG_NORMAL;
                continue;
            }
            return;
        }
        if (status != LIBEVDEV_READ_STATUS_SUCCESS && status != LIBEVDEV_READ_STATUS_SYNC) {
            // Gone or unreadable: the folder's watch brings the re-attach.
            device.started = false;
            return;
        }
        // After a SYN_DROPPED libevdev hands, in sync mode, the events that bring the
        // slots up to date.
        if (status == LIBEVDEV_READ_STATUS_SYNC) flags = LIBEVDEV_READ_FLAG_SYNC;
        const EvdevEvent e{event.type, event.code, event.value, seconds(event)};
        if (!device.assembler.feed(e)) continue;
        const auto& frame = device.assembler.frame();
        // A frame without contacts is still delivered, with a null pointer and a count of 0, which
        // is how callbacks learn that the last finger was lifted.
        const ContactRecord* records = frame.empty() ? nullptr : frame.data();
        const std::int32_t number = device.frames++;
        // Callbacks run on the reading thread with the mutex held, so they must not call methods
        // of this class that lock it. The records are valid only during the call, as the next
        // report refills them.
        for (const auto& [callback, context] : device.callbacks)
            callback(context, records, static_cast<std::int32_t>(frame.size()),
                     device.assembler.frameTime(), number);
    }
}

}  // namespace orvane::platform
