#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "Bitmap.h"

namespace orvane::ui {

class Canvas;

/// Blurred alpha masks of shadow shapes, kept so that a scene redrawn every frame blurs a
/// shape once rather than at every frame. A mask is known by its shape's name (which must
/// say everything about the outline besides its size, such as a corner radius), its size and
/// blur in device pixels; sizes are taken to 1/8 pixel. The least recently used masks go
/// first once `capacity` are kept. One cache per thread: `forThisThread()`.
class ShadowMasks {
  public:
    struct Mask {
        /// Coverage, blurred, in device pixels; drawn with its top-left `padding` pixels up
        /// and left of the shape's.
        Bitmap coverage;
        int padding = 0;
    };
    /// Draws the outline of a shape `width` × `height` device pixels with its top-left at the
    /// origin as the canvas's current path.
    using Outline = std::function<void(Canvas& canvas, double width, double height)>;

    /// Keeps at most `capacity` masks and `byteBudget` bytes of them.
    explicit ShadowMasks(std::size_t capacity = 96, std::size_t byteBudget = 16 << 20)
        : capacity_(capacity), byteBudget_(byteBudget) {}

    /// The mask of `shape` at that size and blur (the shadow's radius, in device pixels),
    /// made with `outline` when it is not kept yet.
    std::shared_ptr<const Mask> mask(const std::string& shape, double width, double height,
                                     double blur, const Outline& outline);
    std::size_t count() const { return masks_.size(); }
    /// How many masks were made (not found) since this cache began: for tests and figures.
    std::uint64_t made() const { return made_; }

    static ShadowMasks& forThisThread();

  private:
    using Key = std::tuple<std::string, std::int64_t, std::int64_t, std::int64_t>;
    struct Entry {
        std::shared_ptr<const Mask> mask;
        std::list<Key>::iterator use;
    };
    std::size_t capacity_;
    std::size_t byteBudget_;
    std::size_t bytes_ = 0;
    std::map<Key, Entry> masks_;
    std::list<Key> uses_;
    std::uint64_t made_ = 0;
};

}  // namespace orvane::ui
