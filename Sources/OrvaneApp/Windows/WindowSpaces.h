#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DisplayServer.h"
#include "WindowServer.h"

namespace orvane {

/// Which spaces windows lie on and which of them are full-screen spaces, asked of the
/// window server's private framework. The framework's entry points are looked up once, on
/// first use (safe against concurrent first use), and kept for the life of the object;
/// without the framework or one of its entries every question gets its fixed answer: no
/// window on a full-screen or a visible space, no display showing full screen.
///
/// One per process, owned by the program's services; `windowServer` and `displays` must
/// outlive it. Any thread; nothing else is cached, every question asks afresh.
class WindowSpaces {
  public:
    /// The mask of the spaces-of-windows query.
    static constexpr std::int32_t spacesMask = 7;
    static constexpr std::int32_t fullScreenSpaceType = 4;

    WindowSpaces(platform::WindowServer& windowServer, platform::DisplayServer& displays);

    /// Whether any of the windows lies on a full-screen space, in one query; false for an
    /// empty list without loading anything.
    bool anyOnFullScreenSpace(const std::vector<platform::WindowNumber>& windows);
    bool isOnFullScreenSpace(platform::WindowNumber window);
    /// Whether one of the window's spaces is the current space of a display.
    bool isOnVisibleSpace(platform::WindowNumber window);
    /// The UUID texts of the displays whose current space is a full-screen space.
    std::set<std::string> displaysShowingFullScreen();

  private:
    struct Entries {
        /// The three entries every query needs (all present), and the space type (may not be).
        bool spaces = false;
        bool spaceType = false;
        platform::SkyLight skyLight;
    };
    const Entries& entries();
    std::vector<platform::SpaceID> spacesOf(const Entries& e,
                                            const std::vector<platform::WindowNumber>& windows);
    std::vector<std::string> displayUUIDs();

    platform::WindowServer& windowServer_;
    platform::DisplayServer& displays_;
    std::once_flag loaded_;
    Entries entries_;
};

}  // namespace orvane
