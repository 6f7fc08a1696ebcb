#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/WorkItem.h"
#include "OverlayContext.h"
#include "Overlays/ReshuffleCover.h"
#include "PreparingCoverView.h"

namespace orvane {

/// Hides the desktop on every screen while the daemon rebuilds the layout: one panel per
/// screen, above everything, that swallows clicks. Overlapping reshuffles each hold a token;
/// the cover goes when the last one ends, but never before it has been up for
/// `minimumShown` seconds, and a token nobody ends expires after `safetyEnd` seconds.
/// One per program, owned by its start-up. Main thread only; other threads post their calls.
class PreparingCover final : public ReshuffleCover {
  public:
    static constexpr std::int32_t level = 999;
    static constexpr double minimumShown = 0.35;
    static constexpr double safetyEnd = 8;
    static constexpr double fadeIn = 0.12;
    static constexpr double fadeOut = 0.2;

    explicit PreparingCover(OverlayContext context,
                            std::function<void(const std::string&)> trace = {});
    ~PreparingCover() override;
    PreparingCover(const PreparingCover&) = delete;
    PreparingCover& operator=(const PreparingCover&) = delete;

    std::int64_t begin(PreparingReason reason) override;
    void end(std::int64_t token) override;
    void whenShown(std::function<void()> shown) override;
    void presentAgain() override {
        if (auto reason = currentReason()) present(*reason);
    }
    /// Puts the panels up for `reason`, or re-places and retitles them: a screen that went
    /// away loses its panel, a new one gets one.
    void present(PreparingReason reason);
    /// The reason of the newest token still active: what the cover shows while several
    /// overlap, and what a display change presents again.
    std::optional<PreparingReason> currentReason() const;

    /// "Tidying up…"
    static std::string labelText(PreparingReason reason);

    bool isUp() const { return !panels_.empty(); }
    std::size_t activeCount() const { return active_.size(); }
    /// The panel covering a display, if any.
    std::shared_ptr<platform::Window> panel(platform::DisplayID display) const;
    PreparingCoverView* view(platform::DisplayID display) const;

  private:
    struct Panel {
        std::shared_ptr<platform::Window> window;
        std::shared_ptr<PreparingCoverView> view;
    };
    void dismiss();
    /// The fade-in drew a frame that shows: once every panel has it on screen, the cover
    /// counts as shown.
    void frameShows();
    Panel makePanel(const platform::ScreenRect& frame);

    OverlayContext context_;
    std::function<void(const std::string&)> trace_;
    std::map<platform::DisplayID, Panel> panels_;
    std::map<std::int64_t, PreparingReason> active_;
    std::int64_t nextToken_ = 0;
    double shownAt_ = 0;
    std::shared_ptr<WorkItem> hideWork_;
    /// A frame of the cover as it is now has reached every screen.
    bool onScreen_ = false;
    bool awaitingScreen_ = false;
    std::vector<std::function<void()>> whenShown_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvane
