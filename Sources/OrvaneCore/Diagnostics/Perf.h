#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Diagnostics/SignpostLog.h"

namespace orvane {

/// One performance interval from `Perf::begin` to `Perf::end`. A shared value, so that the
/// thread or step that ends it need not be the one that began it; it remembers being ended.
struct PerfInterval {
    std::uint64_t id = 0;
    std::atomic<bool> open{true};
};

/// Named performance intervals in the signpost log. Names are compile-time constant strings
/// ("WindowMoves"). With no log installed, or one nobody records, an interval costs one
/// small allocation and two checks. Any thread.
struct Perf {
    using Interval = std::shared_ptr<PerfInterval>;

    /// Installs the process's signpost log (null: none). The log must outlive every call
    /// made while it is installed.
    static void setLog(SignpostLog* log);

    static Interval begin(std::string_view name);
    /// Ends the interval; ending it again emits an end event with
    /// "[Error] Interval already ended".
    static void end(std::string_view name, const Interval& interval);

    /// Runs `body` inside an interval and gives back what it returned; an exception leaves
    /// the interval ended and passes on.
    template <class Body>
    static decltype(auto) measure(std::string_view name, Body&& body) {
        struct Ender {
            std::string_view name;
            Interval interval;
            ~Ender() { Perf::end(name, interval); }
        } ender{name, begin(name)};
        return std::forward<Body>(body)();
    }
};

}  // namespace orvane
