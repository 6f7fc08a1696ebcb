#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Canvas.h"

namespace orvane::ui {

/// One glyph of the built-in symbol set, drawn as vector paths in an em box.
class Symbol {
  public:
    /// Draws into a box of `aspect` × 1 em with the origin at its top-left, y down, in the
    /// current colour; `stroke` is the line width in ems for the weight asked.
    using Draw = std::function<void(cairo_t*, double stroke)>;

    Symbol(std::string name, double aspect, Draw draw)
        : name_(std::move(name)), aspect_(aspect), draw_(std::move(draw)) {}

    const std::string& name() const { return name_; }
    /// The symbol's box at a point size, in points.
    ViewRect box(double pointSize) const { return {0, 0, aspect_ * pointSize, pointSize}; }
    /// Draws the symbol's box with its top-left at (x, y), in `color`; `weight` 100...900.
    void draw(Canvas& canvas, double x, double y, double pointSize, int weight,
              const Color& color) const;

  private:
    std::string name_;
    double aspect_;
    Draw draw_;
};

/// The symbols the overlays name ("xmark", "plus", "pin.fill"...). An unknown name gives none.
namespace Symbols {
std::optional<Symbol> find(std::string_view name);
std::vector<std::string> names();
}  // namespace Symbols

}  // namespace orvane::ui
