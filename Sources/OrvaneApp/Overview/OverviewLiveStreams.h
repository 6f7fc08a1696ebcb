#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Capture/WindowCut.h"
#include "Diagnostics/InputTrace.h"
#include "Geometry.h"
#include "Overview/OverviewLivePreview.h"
#include "Preferences.h"
#include "Surface.h"

namespace orvane {

/// Which Overview tiles show their window live: the hovered one and the ones the user
/// pinned, each with exactly one live preview at its tile's size. Pins live in the
/// preferences, so they outlast the Overview and the program. Made with `make` (frame
/// callbacks hold it weakly); main thread only, its frames included.
class OverviewLiveStreams : public std::enable_shared_from_this<OverviewLiveStreams> {
  public:
    static constexpr const char* pinsKey = "OverviewPinnedLiveWindows";

    /// Window number → tile size in pixels.
    using TileSizes = std::map<platform::WindowNumber, platform::Size>;
    using OnFrame = std::function<void(platform::WindowNumber, platform::SharedSurface,
                                       std::optional<WindowCut>)>;

    /// The preview services, the preferences and the trace outlive this object.
    struct Services {
        OverviewLivePreview::Services preview;
        platform::Preferences& preferences;
        InputTrace& trace;
    };

    struct Stream {
        std::shared_ptr<OverviewLivePreview> preview;
        platform::Size size;
    };

    /// Reads the pins; starts nothing.
    static std::shared_ptr<OverviewLiveStreams> make(Services services, OnFrame onFrame);

    bool isPinned(platform::WindowNumber window) const { return pinned_.count(window) > 0; }
    /// A change of the window under the pointer (none: no tile) reconciles with `sizes`.
    void hover(std::optional<platform::WindowNumber> window, const TileSizes& sizes);
    /// Pins or unpins `window`, stores the pins and reconciles; whether it is pinned now.
    bool togglePin(platform::WindowNumber window, const TileSizes& sizes);
    /// After the Overview was filled or paged: forgets the hover, drops pins of windows not
    /// in `existing` (stored only when some went) and reconciles.
    void layoutChanged(const std::set<platform::WindowNumber>& existing, const TileSizes& sizes);
    /// Brings the previews in line with the pins, the hover and the tile sizes. A preview
    /// stays while its tile is within 2 pixels of the size it was started for.
    void reconcile(const TileSizes& sizes);
    /// Stops every preview and forgets the hover; the pins stay.
    void stopAll();

    const std::set<platform::WindowNumber>& pinned() const { return pinned_; }
    std::optional<platform::WindowNumber> hovered() const { return hovered_; }
    const std::map<platform::WindowNumber, Stream>& streams() const { return streams_; }
    /// Windows whose current preview delivered at least one frame.
    const std::set<platform::WindowNumber>& liveFramed() const { return liveFramed_; }

    /// The pins a stored value names: none unless it is an array of integers only; those
    /// outside the window numbers' range are skipped.
    static std::set<platform::WindowNumber> pinsFrom(
        const std::optional<platform::PlistValue>& value);
    /// "overview live streams=[…] pinned=[…]".
    static std::string traceLine(const std::map<platform::WindowNumber, Stream>& streams,
                                 const std::set<platform::WindowNumber>& pinned);

    OverviewLiveStreams(Services services, OnFrame onFrame);

  private:
    void save();
    bool hasAccess() const;

    Services services_;
    std::set<platform::WindowNumber> pinned_;
    std::optional<platform::WindowNumber> hovered_;
    std::map<platform::WindowNumber, Stream> streams_;
    std::set<platform::WindowNumber> liveFramed_;
    OnFrame onFrame_;
};

}  // namespace orvane
