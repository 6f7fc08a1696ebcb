#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "Accessibility.h"
#include "PlistValue.h"
#include "Shortcuts/OwnWindows.h"

namespace orvane {

/// Which element of another application lies under a point, for event taps on their own
/// threads, without being fooled by our own panels above other applications. Any thread.
class ForeignHitTest {
  public:
    /// The on-screen window list (front to back) for an option and a relative window;
    /// none when it cannot be read.
    using WindowListQuery = std::function<std::optional<platform::PlistArray>(
        std::uint32_t option, platform::WindowNumber relativeTo)>;

    /// Each Accessibility request waits at most this long for an application.
    static constexpr double messagingTimeout = 0.1;

    ForeignHitTest(platform::Accessibility& ax, const OwnWindows& own, WindowListQuery windowList,
                   platform::Pid ownPid);

    /// The frontmost normal-level window at a point; none when the list cannot be read or
    /// the front entry has no usable number.
    std::optional<platform::WindowNumber> frontWindow(const platform::Point& point) const;
    /// The element under the point when `window` of another process `pid` is frontmost
    /// there and none of ours covers it. Our own process costs no query at all.
    std::optional<platform::AXElement> element(const platform::Point& point,
                                               platform::WindowNumber window,
                                               platform::Pid pid) const;

  private:
    platform::Accessibility& ax_;
    const OwnWindows& own_;
    WindowListQuery windowList_;
    platform::Pid ownPid_;
};

}  // namespace orvane
