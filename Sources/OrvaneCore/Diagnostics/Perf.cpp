/*
 * Sends begin and end events to the log that setLog installed last, which is looked up afresh on
 * each call. An interval gets its id in begin, from that log or else from a local counter, and end
 * reuses it.
 */
#include "Diagnostics/Perf.h"

namespace orvane {

namespace {
std::atomic<SignpostLog*> installedLog{nullptr};
std::atomic<std::uint64_t> fallbackIDs{1};
}  // namespace

void Perf::setLog(SignpostLog* log) {
    installedLog.store(log, std::memory_order_release);
}

Perf::Interval Perf::begin(std::string_view name) {
    auto interval = std::make_shared<PerfInterval>();
    auto* log = installedLog.load(std::memory_order_acquire);
    interval->id =
        log ? log->makeSignpostID() : fallbackIDs.fetch_add(1, std::memory_order_relaxed);
    if (log && log->isEnabled()) log->beginInterval(name, interval->id, "");
    return interval;
}

void Perf::end(std::string_view name, const Interval& interval) {
    if (!interval) return;
    // The atomic exchange lets exactly one of several racing calls find the interval open.
    const bool wasOpen = interval->open.exchange(false, std::memory_order_acq_rel);
    auto* log = installedLog.load(std::memory_order_acquire);
    if (log && log->isEnabled()) {
        log->endInterval(name, interval->id, wasOpen ? "" : "[Error] Interval already ended");
    }
}

}  // namespace orvane
