#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "Concurrency/Scheduler.h"
#include "MemoryPressure.h"

namespace orvane::platform {

/// Memory pressure from the kernel's pressure stall information (`/proc/pressure/memory`).
/// A thread waits in `poll` on two triggers (some task stalled 150 ms, or every task stalled
/// 100 ms, within 2 s: warning and critical) where the kernel lets this user make them, and
/// reads the file's ten-second averages every `interval` seconds while the level is raised
/// (at the normal level only a trigger wakes it; without triggers, always): critical when
/// every task was stalled 10 % of the time, warning when some task was 10 %, normal below
/// 5 % and 2 % again. Changes of level reach the observers on the main queue.
class PsiMemoryPressure final : public MemoryPressureSource {
  public:
    /// None when the file cannot be read (a kernel without pressure stall information).
    static std::unique_ptr<PsiMemoryPressure> open(Scheduler& main,
                                                   std::string path = "/proc/pressure/memory",
                                                   double interval = 3);
    ~PsiMemoryPressure() override;
    Subscription observe(std::function<void(MemoryPressureLevel)> changed) override;
    /// Whether the kernel took the triggers (else only the averages are read).
    bool hasTriggers() const { return triggers_[0] >= 0; }

    struct Averages {
        double some = 0, full = 0;
    };
    /// The ten-second averages ("avg10") of the file's text; none when it holds neither.
    static std::optional<Averages> parse(const std::string& text);
    /// The level the averages give, coming from `previous` (a level drops only once the
    /// stall is well below the mark that raised it).
    static MemoryPressureLevel level(const Averages& averages, MemoryPressureLevel previous);

  private:
    PsiMemoryPressure(Scheduler& main, std::string path, double interval);
    void run();
    void publish(MemoryPressureLevel level);

    Scheduler& main_;
    std::string path_;
    double interval_;
    int triggers_[2] = {-1, -1};
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    MemoryPressureLevel level_ = MemoryPressureLevel::normal;
    using Observers = std::map<int, std::function<void(MemoryPressureLevel)>>;
    std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
    int next_ = 0;
    std::thread thread_;
};

}  // namespace orvane::platform
