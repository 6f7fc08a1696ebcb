#pragma once

#include <array>
#include <cstdint>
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

    /// Buffer pixels x0 ≤ x < x1, y0 ≤ y < y1, as {x0, y0, x1, y1}.
    using Box = std::array<int, 4>;
    /// The pixels the frame's fill covers fully and its colour as blended: 8-bit alpha and
    /// premultiplied blue, green, red.
    struct Interior {
        Box box{};
        std::uint32_t alpha = 0;
        std::uint32_t colour[3] = {0, 0, 0};
    };
    /// The container's picture joined to the ground's pass: inside `box` (where it is not
    /// clear), at 8-bit `alpha`, except inside `apart`, where layers painted later lie under
    /// it and the picture is painted after them.
    struct Overlay {
        Box box{};
        std::uint32_t alpha = 0;
        std::vector<Box> apart;
    };

    /// Every layer's frame, opacity and visibility, in the order drawn.
    std::vector<double> state() const;
    void measure(const CenterAnimator::Scene& scene);
    /// Where the frame's fill can join the ground's pass (`placed`: the frame in buffer
    /// points, y down): none when it does not show or a picture lies between them.
    std::optional<Interior> interior(const CenterAnimator::Scene& scene,
                                     const platform::PixelBuffer& buffer,
                                     const ui::ViewRect& placed) const;
    /// Where the container's picture can join the ground's pass: none when it does not show
    /// or does not land pixel for pixel on the buffer.
    std::optional<Overlay> overlay(const CenterAnimator::Scene& scene,
                                   const platform::PixelBuffer& buffer,
                                   const std::optional<Interior>& fill,
                                   const ui::ViewRect& placedFrame,
                                   const ui::ViewRect& placedIcon) const;
    /// The buffer pixels a full-display picture layer paints this frame, with the filter's
    /// margin; none when it paints nothing.
    static std::optional<Box> pictureBox(const CenterAnimator::Scene& scene,
                                         const platform::PixelBuffer& buffer,
                                         const std::shared_ptr<ui::View>& view,
                                         const SharedSurfaceFrame& frame,
                                         const std::optional<ui::ViewRect>& visible);
    /// Blends the ground, with `fill` the frame's inside over it and with `overlay` the
    /// container's picture over those, into `buffer` in one pass; false when the pictures
    /// or the geometry do not allow it and the ground must be painted layer by layer.
    bool blendGround(const CenterAnimator::Scene& scene, platform::PixelBuffer& buffer,
                     const std::optional<Interior>& fill,
                     const std::optional<Overlay>& overlay) const;

    std::weak_ptr<const CenterAnimator::Scene> scene_;
    std::vector<double> rendered_;
    std::optional<Measures> measures_;
};

}  // namespace orvane
