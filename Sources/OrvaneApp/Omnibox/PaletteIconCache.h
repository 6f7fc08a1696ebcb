#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Image.h"
#include "Runtime.h"
#include "Workspace.h"

namespace orvane {

/// Application icons of the palette's rows by bundle path, drawn once off the main thread at
/// the rows' size (26 points at 2 pixels a point) and kept for the life of the program. A
/// row asks and gets the icon at once when it is cached; on a miss it gets none, the icon is
/// queued, and the listeners hear once per batch of newly drawn icons. One per program,
/// owned by what the program entry owns; the runtime outlives it. `icon` and `render` take
/// any thread; listeners run on the main queue.
class PaletteIconCache {
  public:
    /// The icon of the bundle at a path, full size; called on the icon queue.
    using Source = std::function<ui::SharedImage(const std::string& path)>;
    using Listener = std::function<void()>;

    static constexpr double pointSide = 26;
    static constexpr double pixelsPerPoint = 2;
    static constexpr double notifyDelay = 0.05;

    PaletteIconCache(platform::Runtime& runtime, Source source);
    /// Icons from the workspace's PNG icon files, the toolkit's stand-in for the rest.
    PaletteIconCache(platform::Runtime& runtime, platform::Workspace& workspace);

    /// The workspace's icon of a bundle: its PNG file when it has one that decodes, else the
    /// stand-in named after the bundle's file name.
    static ui::SharedImage workspaceIcon(platform::Workspace& workspace, const std::string& path);

    ui::SharedImage icon(const std::string& path);
    /// Queues the paths neither cached nor queued, in the given order.
    void render(const std::vector<std::string>& paths);
    std::string addListener(Listener listener);
    void removeListener(const std::string& id);
    /// The removal of a listener that may run after the cache is gone (a view released on a
    /// later main-queue turn can outlive the palette that owns the cache): it then does
    /// nothing.
    std::function<void()> listenerRemoval(const std::string& id) const;
    std::size_t listenerCount() const {
        std::lock_guard lock(state_->lock);
        return state_->listeners.size();
    }

  private:
    struct State {
        State(platform::Runtime& r, Source s) : runtime(r), source(std::move(s)) {}
        platform::Runtime& runtime;
        Source source;
        std::mutex lock;
        std::map<std::string, ui::SharedImage> images;
        std::set<std::string> queued;
        std::map<std::string, Listener> listeners;
        bool notifyPending = false;
    };

    static ui::SharedImage draw(const ui::SharedImage& icon);
    static void store(const std::shared_ptr<State>& state, ui::SharedImage image,
                      const std::string& path);

    std::shared_ptr<State> state_;
    std::shared_ptr<Scheduler> queue_;
};

}  // namespace orvane
