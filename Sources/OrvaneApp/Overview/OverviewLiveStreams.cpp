/*
 * Keeps the set of running window previews equal to the pinned windows plus the hovered one,
 * limited to windows that have a tile size. Hover changes, pin toggles and layout changes first
 * edit `pinned_` or `hovered_` and then run `reconcile`, which stops previews that no longer fit
 * and starts the ones that are wanting. Frames come back through a callback that passes them on
 * only while its preview is still the current one for that window. Pins are read from the
 * preferences at construction and written back when the set changes.
 */
#include "Overview/OverviewLiveStreams.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace orvane {

namespace {

std::string listed(const std::set<platform::WindowNumber>& windows) {
    std::string text = "[";
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        if (it != windows.begin()) text += ", ";
        text += std::to_string(*it);
    }
    return text + "]";
}

}  // namespace

std::shared_ptr<OverviewLiveStreams> OverviewLiveStreams::make(Services services, OnFrame onFrame) {
    return std::make_shared<OverviewLiveStreams>(services, std::move(onFrame));
}

OverviewLiveStreams::OverviewLiveStreams(Services services, OnFrame onFrame)
    : services_(services),
      pinned_(pinsFrom(services.preferences.get(platform::Preferences::ownDomain, pinsKey))),
      onFrame_(std::move(onFrame)) {}

std::set<platform::WindowNumber> OverviewLiveStreams::pinsFrom(
    const std::optional<platform::PlistValue>& value) {
    if (!value) return {};
    const auto* array = value->array();
    if (!array) return {};
    std::set<platform::WindowNumber> pins;
    for (const auto& element : *array) {
        const auto* number = element.integer();
        // [5, -1, 7] gives {5, 7}, but a string after the 5 gives an empty set: the numbers
        // already collected are dropped too.
        if (!number) return {};
        if (*number < 0 || *number > std::numeric_limits<platform::WindowNumber>::max()) continue;
        pins.insert(static_cast<platform::WindowNumber>(*number));
    }
    return pins;
}

std::string OverviewLiveStreams::traceLine(const std::map<platform::WindowNumber, Stream>& streams,
                                           const std::set<platform::WindowNumber>& pinned) {
    std::set<platform::WindowNumber> running;
    // A stream is listed from the moment it is started, before it has delivered a frame. Sets and
    // maps iterate in ascending order, so equal states give equal lines.
    for (const auto& [window, stream] : streams) running.insert(window);
    return "overview live streams=" + listed(running) + " pinned=" + listed(pinned);
}

bool OverviewLiveStreams::hasAccess() const {
    return services_.preview.capture.windowPicturesShowHiddenParts();
}

void OverviewLiveStreams::hover(std::optional<platform::WindowNumber> window,
                                const TileSizes& sizes) {
    if (window == hovered_) return;
    hovered_ = window;
    reconcile(sizes);
}

bool OverviewLiveStreams::togglePin(platform::WindowNumber window, const TileSizes& sizes) {
    // `erase` returns how many elements went: 1 means the window was pinned and now is not, 0
    // means it has to be added.
    if (!pinned_.erase(window)) pinned_.insert(window);
    save();
    reconcile(sizes);
    return isPinned(window);
}

void OverviewLiveStreams::layoutChanged(const std::set<platform::WindowNumber>& existing,
                                        const TileSizes& sizes) {
    hovered_.reset();
    if (std::erase_if(pinned_, [&](auto window) { return existing.count(window) == 0; }) > 0)
        save();
    // With the hover cleared above, only pinned windows can still be wanted, so the marks of all
    // others go.
    std::erase_if(liveFramed_, [&](auto window) { return pinned_.count(window) == 0; });
    reconcile(sizes);
}

void OverviewLiveStreams::reconcile(const TileSizes& sizes) {
    if (!hasAccess()) return;
    std::set<platform::WindowNumber> wanted;
    for (auto window : pinned_)
        if (sizes.count(window)) wanted.insert(window);
    if (hovered_ && sizes.count(*hovered_)) wanted.insert(*hovered_);

    for (auto it = streams_.begin(); it != streams_.end();) {
        const auto size = sizes.find(it->first);
        // The comparison is with the size the preview was started for, which is not updated while
        // it stays, so small changes add up: started at 300 wide, it survives 301.5 but not 302.
        const bool stays = wanted.count(it->first) && size != sizes.end() &&
                           std::fabs(size->second.width - it->second.size.width) < 2 &&
                           std::fabs(size->second.height - it->second.size.height) < 2;
        if (stays) {
            ++it;
            continue;
        }
        // A window stopped only for its size is still in `wanted`, so the loop below starts it
        // again at the new size.
        it->second.preview->stop();
        it = streams_.erase(it);
    }

    for (auto window : wanted) {
        if (streams_.count(window)) continue;
        auto preview = OverviewLivePreview::make(services_.preview);
        const auto size = sizes.at(window);
        // Entered before `start`, so that even a frame delivered during that call finds its stream
        // in the map.
        streams_.emplace(window, Stream{preview, size});
        preview->start(
            window, size,
            [weak = weak_from_this(), window,
             identity = std::weak_ptr<OverviewLivePreview>(preview)](
                platform::SharedSurface surface, std::optional<WindowCut> cut) {
                auto self = weak.lock();
                if (!self) return;
                const auto current = self->streams_.find(window);
                // After a restart the window is in the map again but with another preview, so a
                // late frame of the old one is dropped here.
                if (current == self->streams_.end() || current->second.preview != identity.lock())
                    return;
                self->liveFramed_.insert(window);
                if (self->onFrame_) self->onFrame_(window, std::move(surface), cut);
            });
    }

    services_.trace.log([this] { return traceLine(streams_, pinned_); });
}

void OverviewLiveStreams::stopAll() {
    hovered_.reset();
    for (auto& [window, stream] : streams_) stream.preview->stop();
    streams_.clear();
    liveFramed_.clear();
}

void OverviewLiveStreams::save() {
    platform::PlistArray values;
    values.reserve(pinned_.size());
    for (auto window : pinned_) values.emplace_back(window);
    services_.preferences.set(platform::Preferences::ownDomain, pinsKey,
                              platform::PlistValue(std::move(values)));
}

}  // namespace orvane
