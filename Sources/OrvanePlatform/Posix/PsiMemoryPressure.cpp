/*
 * Watches the kernel's memory stall figures on a thread of its own and reports changes of level on
 * the main queue. The thread sleeps in poll on the triggers and a wake pipe, reads the averages
 * after each wake-up, and raises the result if a trigger fired. The current level belongs to that
 * thread alone, while the observer map belongs to the main queue, so neither has a lock.
 */
#include "Posix/PsiMemoryPressure.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

namespace orvane::platform {

namespace {

constexpr long procSuperMagic = 0x9fa0;

std::optional<std::string> readAll(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// A trigger on the pressure file: readable with priority each time the stall passes the
/// mark within the window. -1 where the kernel refuses it (older kernels, or windows an
/// unprivileged user may not ask for).
int makeTrigger(const std::string& path, const char* spec) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    // The terminating null is written too. The trigger lasts only as long as its descriptor, so
    // that is handed back open.
    if (::write(fd, spec, std::strlen(spec) + 1) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// A line such as "some avg10=12.50 avg60=3.00" sets `some` to 12.5, as strtod stops at the space.
// Lines without a readable number are skipped, and a missing kind stays 0.
std::optional<PsiMemoryPressure::Averages> PsiMemoryPressure::parse(const std::string& text) {
    Averages out;
    bool any = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find("avg10=");
        if (at == std::string::npos) continue;
        char* end = nullptr;
        const double value = std::strtod(line.c_str() + at + 6, &end);
        if (end == line.c_str() + at + 6) continue;
        if (line.rfind("some", 0) == 0) {
            out.some = value;
            any = true;
        } else if (line.rfind("full", 0) == 0) {
            out.full = value;
            any = true;
        }
    }
    if (!any) return std::nullopt;
    return out;
}

// Raising and dropping use different marks so that the level does not flicker. Full 12 gives
// critical, and full 3 then keeps it; full 1 with some 6 drops it to warning, and some 4 to
// normal. Coming from normal, some 6 stays normal.
MemoryPressureLevel PsiMemoryPressure::level(const Averages& a, MemoryPressureLevel previous) {
    if (a.full >= 10) return MemoryPressureLevel::critical;
    if (previous == MemoryPressureLevel::critical && a.full >= 2) return previous;
    if (a.some >= 10) return MemoryPressureLevel::warning;
    if (previous != MemoryPressureLevel::normal && a.some >= 5) return MemoryPressureLevel::warning;
    return MemoryPressureLevel::normal;
}

std::unique_ptr<PsiMemoryPressure> PsiMemoryPressure::open(Scheduler& main, std::string path,
                                                           double interval) {
    const auto text = readAll(path);
    if (!text || !parse(*text)) return nullptr;
    return std::unique_ptr<PsiMemoryPressure>(
        new PsiMemoryPressure(main, std::move(path), interval));
}

PsiMemoryPressure::PsiMemoryPressure(Scheduler& main, std::string path, double interval)
    : main_(main), path_(std::move(path)), interval_(interval) {
    // Triggers only on the kernel's own file: writing one to anything else would change it.
    struct statfs fs {};
    if (::statfs(path_.c_str(), &fs) == 0 && static_cast<long>(fs.f_type) == procSuperMagic) {
        // Both numbers are microseconds: 150 ms of stall within a window of 2 s.
        triggers_[0] = makeTrigger(path_, "some 150000 2000000");
        triggers_[1] = makeTrigger(path_, "full 100000 2000000");
    }
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
    // Started last, because run uses the descriptors without a lock.
    thread_ = std::thread([this] { run(); });
}

// The flag is set before the byte is written, so the woken thread sees it. The descriptors are
// closed only after the join, since the thread polls them until then.
PsiMemoryPressure::~PsiMemoryPressure() {
    stopping_ = true;
    if (wake_[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(wake_[1], &byte, 1);
    }
    if (thread_.joinable()) thread_.join();
    for (int fd : {triggers_[0], triggers_[1], wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
}

// Changes the map without a lock, so call it, and end the subscription, on the main queue's
// thread. The weak pointer lets a subscription outlive the source.
Subscription PsiMemoryPressure::observe(std::function<void(MemoryPressureLevel)> changed) {
    const int id = next_++;
    observers_->emplace(id, std::move(changed));
    std::weak_ptr<Observers> weak = observers_;
    return Subscription([weak, id] {
        if (auto observers = weak.lock()) observers->erase(id);
    });
}

void PsiMemoryPressure::publish(MemoryPressureLevel level) {
    std::weak_ptr<Observers> weak = observers_;
    main_.async([weak, level] {
        auto observers = weak.lock();
        if (!observers) return;
        // Iterates over a copy, so a callback may add or remove observers; the count check skips
        // those removed by an earlier callback in the same round.
        const auto current = *observers;
        for (const auto& [id, changed] : current)
            if (observers->count(id)) changed(level);
    });
}

void PsiMemoryPressure::run() {
    pthread_setname_np(pthread_self(), "mem-pressure");
    const int interval = static_cast<int>(interval_ * 1000);
    while (!stopping_) {
        // At the normal level the triggers say when to look; above it only the averages
        // say when the stall has passed. Without triggers the averages are all there is.
        const int timeout = hasTriggers() && level_ == MemoryPressureLevel::normal ? -1 : interval;
        pollfd fds[3];
        nfds_t count = 0;
        // Descriptors that could not be opened are left out. Pressure triggers signal POLLPRI, the
        // wake pipe POLLIN.
        for (int fd : {wake_[0], triggers_[0], triggers_[1]})
            if (fd >= 0)
                fds[count++] = {fd, static_cast<short>(fd == wake_[0] ? POLLIN : POLLPRI), 0};
        const int ready = ::poll(fds, count, timeout);
        if (stopping_) return;
        MemoryPressureLevel next = level_;
        if (const auto text = readAll(path_))
            if (const auto averages = parse(*text)) next = level(*averages, level_);
        for (nfds_t i = 0; ready > 0 && i < count; ++i) {
            if (!(fds[i].revents & POLLPRI)) continue;
            // A trigger fired before the averages caught up: at least its level.
            const auto fired = fds[i].fd == triggers_[1] ? MemoryPressureLevel::critical
                                                         : MemoryPressureLevel::warning;
            // A trigger can only raise the level the averages gave, never lower it.
            if (static_cast<int>(fired) > static_cast<int>(next)) next = fired;
        }
        if (next != level_) {
            level_ = next;
            publish(next);
        }
    }
}

}  // namespace orvane::platform
