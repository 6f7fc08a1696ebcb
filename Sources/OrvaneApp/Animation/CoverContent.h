#pragma once

#include <memory>
#include <vector>

#include "Animation/CoverAnimator.h"
#include "Window.h"

namespace orvane {

/// What the cover window shows: its scene's layers drawn straight into the window's buffer,
/// bottom to top, each at its opacity. The scene's views say where and how strongly each
/// layer shows; the pictures are painted from their shared surfaces without intermediate
/// copies, so a frame of the flight costs a few full-display paints and nothing more. The
/// cover takes no input. Main thread only.
class CoverContent final : public platform::WindowContent {
  public:
    /// Held weakly: the scene holds the window that holds this content.
    explicit CoverContent(std::weak_ptr<const CenterAnimator::Scene> scene)
        : scene_(std::move(scene)) {}

    void render(platform::PixelBuffer& buffer) override;
    /// True when a layer moved, resized or changed its opacity since the last `render`.
    bool needsDisplay() const override;

  private:
    /// Every layer's frame, opacity and visibility, in the order drawn.
    std::vector<double> state() const;

    std::weak_ptr<const CenterAnimator::Scene> scene_;
    std::vector<double> rendered_;
};

}  // namespace orvane
