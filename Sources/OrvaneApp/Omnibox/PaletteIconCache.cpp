/*
 * Loads application icons on a serial queue, draws them at row size and keeps them by path. A miss
 * in icon goes to render, which queues the path; the queue's block loads and draws it, and store
 * files the result and schedules one delayed notice to the listeners on the main queue. The maps
 * and the notice flag live in State under its lock, while queued work holds State weakly and stops
 * once the cache is gone.
 */
#include "Omnibox/PaletteIconCache.h"

#include <cairo.h>

#include <cstring>
#include <filesystem>

#include "Images.h"
#include "Overlays/IconRaster.h"
#include "Support/UUIDSource.h"

namespace orvane {

namespace {

/// A PNG file decoded by Cairo; none when it cannot be read.
ui::SharedImage pngImage(const std::string& file) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
    ui::SharedImage image;
    // The copy below takes four bytes a pixel with alpha, so another format yields no image, just
    // like a failed read.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
        // Cairo wants pending drawing flushed before the pixels are read directly.
        cairo_surface_flush(surface);
        const int width = cairo_image_surface_get_width(surface);
        const int height = cairo_image_surface_get_height(surface);
        auto bitmap = std::make_shared<ui::Bitmap>(width, height);
        if (!bitmap->empty()) {
            const unsigned char* rows = cairo_image_surface_get_data(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            // Copied row by row because the two strides may differ.
            for (int y = 0; y < height; ++y)
                std::memcpy(bitmap->data() + static_cast<std::size_t>(y) * bitmap->stride(),
                            rows + static_cast<std::size_t>(y) * stride,
                            static_cast<std::size_t>(width) * 4);
            image = std::make_shared<ui::Image>(width, height, std::move(bitmap));
        }
    }
    // Cairo returns a surface object even on failure, so it is released on every path.
    cairo_surface_destroy(surface);
    return image;
}

}  // namespace

PaletteIconCache::PaletteIconCache(platform::Runtime& runtime, Source source)
    : state_(std::make_shared<State>(runtime, std::move(source))),
      queue_(runtime.serialQueue("com.kelvora.orvane.palette-icons", QualityOfService::utility)) {}

// The workspace is held by reference and used on the icon queue, so it must outlive the work
// queued there.
PaletteIconCache::PaletteIconCache(platform::Runtime& runtime, platform::Workspace& workspace)
    : PaletteIconCache(runtime, [&workspace](const std::string& path) {
          return workspaceIcon(workspace, path);
      }) {}

ui::SharedImage PaletteIconCache::workspaceIcon(platform::Workspace& workspace,
                                                const std::string& path) {
    if (auto file = workspace.iconFileOfBundle(path))
        if (auto image = pngImage(*file)) return image;
    return ui::Images::standInIcon(std::filesystem::path(path).stem().string(),
                                   pointSide * pixelsPerPoint);
}

ui::SharedImage PaletteIconCache::icon(const std::string& path) {
    {
        // The lock must be released before render, which takes the same non-recursive mutex. A
        // stored null counts as found, so a path whose source gave nothing is not queued again.
        std::lock_guard guard(state_->lock);
        if (auto found = state_->images.find(path); found != state_->images.end())
            return found->second;
    }
    render({path});
    return nullptr;
}

void PaletteIconCache::render(const std::vector<std::string>& paths) {
    std::vector<std::string> collected;
    {
        std::lock_guard guard(state_->lock);
        for (const auto& path : paths) {
            if (state_->images.count(path) || state_->queued.count(path)) continue;
            // Marked under the same lock as the check, so a path repeated in the list or asked for
            // by two threads at once is drawn once.
            state_->queued.insert(path);
            collected.push_back(path);
        }
    }
    if (collected.empty()) return;
    queue_->async([weak = std::weak_ptr<State>(state_), collected = std::move(collected)] {
        for (const auto& path : collected) {
            // Locked anew for each path, so a long batch ends at the next path after the cache
            // goes away.
            auto state = weak.lock();
            if (!state) return;
            // Loading and drawing run without the mutex, so callers of icon do not wait for them.
            ui::SharedImage icon = state->source(path);
            ui::SharedImage image = draw(icon);
            // When drawing fails, the icon is kept as the source gave it.
            store(state, image ? image : icon, path);
        }
    });
}

ui::SharedImage PaletteIconCache::draw(const ui::SharedImage& icon) {
    if (!icon) return nullptr;
    auto bitmap = IconRaster::rasterize(*icon, pointSide, pixelsPerPoint);
    if (!bitmap) return nullptr;
    return std::make_shared<ui::Image>(pointSide, pointSide, std::move(bitmap));
}

void PaletteIconCache::store(const std::shared_ptr<State>& state, ui::SharedImage image,
                             const std::string& path) {
    bool wasPending;
    {
        std::lock_guard guard(state->lock);
        state->images[path] = std::move(image);
        state->queued.erase(path);
        // The first icon stored starts the 0.05 s delay and later ones join it: ten icons within
        // that time cause one notice.
        wasPending = state->notifyPending;
        state->notifyPending = true;
    }
    if (wasPending) return;
    state->runtime.mainQueue().asyncAfter(
        delayFromSeconds(notifyDelay), [weak = std::weak_ptr<State>(state)] {
            auto state = weak.lock();
            if (!state) return;
            std::vector<Listener> listeners;
            {
                std::lock_guard guard(state->lock);
                // Cleared before the listeners run, so an icon stored from now on schedules a new
                // notice.
                state->notifyPending = false;
                // Copied so the calls happen outside the lock, and a listener may use the cache
                // without a deadlock. One removed after the copy is still called this once, so
                // listeners must bear that.
                for (const auto& [id, listener] : state->listeners) listeners.push_back(listener);
            }
            for (const auto& listener : listeners) listener();
        });
}

std::string PaletteIconCache::addListener(Listener listener) {
    std::string id = makeUUID();
    std::lock_guard guard(state_->lock);
    state_->listeners.emplace(id, std::move(listener));
    return id;
}

void PaletteIconCache::removeListener(const std::string& id) {
    std::lock_guard guard(state_->lock);
    state_->listeners.erase(id);
}

std::function<void()> PaletteIconCache::listenerRemoval(const std::string& id) const {
    return [weak = std::weak_ptr<State>(state_), id] {
        if (auto state = weak.lock()) {
            std::lock_guard guard(state->lock);
            state->listeners.erase(id);
        }
    };
}

}  // namespace orvane
