#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Image.h"
#include "Symbols.h"

namespace orvane {

/// Images of symbols centred in a square canvas by their painted pixels rather than their
/// box: the symbol is rendered, its painted extent measured, and it is shifted by whole
/// pixels (trying slightly different point sizes when that leaves a fraction) so the shape
/// sits on whole pixels around the canvas centre at the display's scale. Images and
/// placements are cached and never trimmed; each distinct symbol button costs the
/// measuring once per display scale. Main thread only, drawing included.
class CenteredSymbol {
  public:
    using Source = std::function<std::optional<ui::Symbol>(const std::string& name)>;

    /// `source` looks symbols up by name; the built-in set by default.
    explicit CenteredSymbol(Source source = {});

    /// A canvas × canvas image drawn on demand at the destination's scale, or none when no
    /// symbol has that name (nothing is cached then). The description is not part of the
    /// cache key: the first request for a key fixes it.
    ui::SharedImage image(const std::string& name, double pointSize, int weight, double canvas,
                          std::optional<std::string> accessibilityDescription = std::nullopt);

    /// Where a symbol is drawn in the canvas: y up from the canvas's bottom-left, in points.
    struct Placement {
        double pointSize = 0;
        double x = 0, y = 0;
    };
    /// The placement for a key at `scale` pixels per point; none when nothing paints.
    std::optional<Placement> placement(const std::string& name, double pointSize, int weight,
                                       double canvas, double scale);

    /// The centre of the covered extent of a coverage list (0...1 per pixel), counting the
    /// partly covered end pixels by their coverage; none when nothing exceeds 0.02.
    static std::optional<double> extentCentre(const std::vector<double>& coverage);

    std::size_t imageCount() const { return state_->images.size(); }
    std::size_t placementCount() const { return state_->placements.size(); }
    /// Renders made to measure painted centres.
    int measurements() const { return state_->measurements; }

    /// Point-size adjustments tried in order.
    static constexpr double sizeNudges[] = {0, -0.25, 0.25, -0.5, 0.5};

  private:
    using Key = std::tuple<std::string, double, int, double>;
    struct State {
        Source source;
        std::map<Key, ui::SharedImage> images;
        std::map<std::pair<Key, double>, Placement> placements;
        int measurements = 0;
    };
    static std::optional<Placement> place(State& state, const Key& key, double scale);
    static std::optional<std::pair<double, double>> paintedCentre(State& state,
                                                                  const ui::Symbol& symbol,
                                                                  double pointSize, int weight,
                                                                  double x, double y, double canvas,
                                                                  double scale);

    std::shared_ptr<State> state_;
};

}  // namespace orvane
