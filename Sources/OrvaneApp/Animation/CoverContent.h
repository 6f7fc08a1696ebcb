#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Animation/CoverAnimator.h"
#include "Window.h"

namespace orvane {

/// What the cover window shows: its scene's layers drawn straight into the window's buffer,
/// bottom to top, each at its opacity. The scene's views say where and how strongly each
/// layer shows; the pictures are painted from their shared surfaces without intermediate
/// copies. The ground (the rest, its blur and the dim) is blended in one pass when both
/// pictures are opaque and pixel for pixel the buffer's size, and the pictures over it are
/// painted only where they are not clear, so a frame costs about one full-display pass.
/// What the pictures hold is measured once, at the first frame: they never change while
/// shown. The cover takes no input. Main thread only.
class CoverContent final : public platform::WindowContent {
  public:
    /// Held weakly: the scene holds the window that holds this content.
    explicit CoverContent(std::weak_ptr<const CenterAnimator::Scene> scene)
        : scene_(std::move(scene)) {}

    void render(platform::PixelBuffer& buffer) override;
    /// True when a layer moved, resized or changed its opacity since the last `render`.
    bool needsDisplay() const override;

  private:
    /// What the first frame learnt of the scene's pictures.
    struct Measures {
        /// The rest and the blur are fully opaque and of one size.
        bool opaqueGround = false;
        /// Where the container, fading and appearing pictures are not clear (none: clear
        /// throughout).
        std::optional<ui::ViewRect> container, fading, appearing;
    };

    /// Every layer's frame, opacity and visibility, in the order drawn.
    std::vector<double> state() const;
    void measure(const CenterAnimator::Scene& scene);
    /// Blends the ground into `buffer` in one pass; false when the pictures or the
    /// geometry do not allow it and the ground must be painted layer by layer.
    bool blendGround(const CenterAnimator::Scene& scene, platform::PixelBuffer& buffer) const;

    std::weak_ptr<const CenterAnimator::Scene> scene_;
    std::vector<double> rendered_;
    std::optional<Measures> measures_;
};

}  // namespace orvane
