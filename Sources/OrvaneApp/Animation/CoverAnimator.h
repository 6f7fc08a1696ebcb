#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Animation/CenterAnimator.h"
#include "CaptureService.h"
#include "Overlays/OverlayContext.h"
#include "Subscription.h"
#include "View.h"
#include "Window.h"

namespace orvane {

/// The cover's content while an animation or a resize shows: the views of the cover window,
/// each standing for one layer of the picture, bottom to top base, backdrop, dim, fading,
/// appearing, frame, icon, picture. Coordinates are the cover's (y up from the display's
/// bottom-left). `CoverContent` draws them.
struct CenterAnimator::Scene {
    std::shared_ptr<platform::Window> window;
    /// The display's frame (model space).
    Rect display;
    std::shared_ptr<ui::View> root;
    std::shared_ptr<ui::View> backdrop;
    std::shared_ptr<ui::View> dim;
    std::shared_ptr<ui::View> frame;
    std::shared_ptr<ui::View> icon;
    std::shared_ptr<ui::View> picture;
    std::shared_ptr<ui::View> fading;
    std::shared_ptr<ui::View> appearing;
    /// What the layers show: the move's pictures and the rest's blur.
    Pictures pictures;
    std::shared_ptr<const ui::Bitmap> blur;
    /// Presents the cover after every animation frame while the scene shows.
    platform::Subscription presenting;
};

/// The window animation engine: one cover window at level 1000, made on first use and
/// reused, that shows pictures of the display taken through the capture service while the
/// real change happens behind it. See `CenterAnimator` for the contract. Main thread only;
/// the capture service may answer on any thread.
///
/// The objects passed in outlive the animator. Work it leaves on the main queue holds it
/// weakly; a change whose pictures arrive after the animator is gone is applied without
/// animation.
class CoverAnimator final : public CenterAnimator {
  public:
    using Trace = std::function<void(const std::string&)>;

    static constexpr std::int32_t coverLevel = 1000;
    static constexpr double liftDuration = 0.12;
    static constexpr double travelDuration = 0.36;
    /// The travel starts this share of the lift after the lift began.
    static constexpr double travelDelayShare = 0.6;
    static constexpr double landingLimit = 0.8;
    static constexpr double landingInterval = 1.0 / 60;
    static constexpr double fadeOutPause = 0.05;
    static constexpr double fadeOutDuration = 0.18;
    static constexpr double dimOpacity = 0.34;
    static constexpr double backdropOpacity = 0.6;
    static constexpr double blurRadius = 24;
    static constexpr double iconPoints = 72;
    static constexpr double frameCornerRadius = 18;
    /// A capture service that never answers would hold the animator forever (and the change
    /// with it): after this long the capture counts as failed.
    static constexpr double captureLimit = 1.5;

    static constexpr ui::TimingCurve travelTiming{0.32, 0.72, 0, 1};
    static constexpr ui::TimingCurve fadeTiming = ui::TimingCurve::easeInEaseOut();

    /// Per display, the last picture of windows that faded out, so the same windows can fade
    /// back in from it.
    struct LeftView {
        std::set<std::uint32_t> windowIDs;
        SharedSurfaceFrame picture;
    };

    /// One layer animation as it was added: which layer ("picture", "frame", ...), which key
    /// path ("opacity", "position", "bounds"), its values (a position or a size is its two
    /// numbers), its begin (seconds after the animations were added) and its duration.
    struct AddedAnimation {
        std::string layer;
        std::string keyPath;
        std::vector<double> from;
        std::vector<double> to;
        double begin = 0;
        double duration = 0;
        bool operator==(const AddedAnimation&) const = default;
    };

    CoverAnimator(OverlayContext context, platform::CaptureService& captures, Trace trace = {});
    ~CoverAnimator() override;
    CoverAnimator(const CoverAnimator&) = delete;
    CoverAnimator& operator=(const CoverAnimator&) = delete;

    void run(Move move, std::function<void()> apply) override;
    void beginResize(Move move) override;
    void updateResize(const Rect& rect) override;
    void endResize(std::function<bool()> hasLanded, std::function<void()> apply) override;
    bool isRunning() const override { return running_; }
    void setRunning(bool running) override { running_ = running; }
    std::optional<LiveResize> takeResize() override;
    void land(std::shared_ptr<Scene> scene, std::function<bool()> hasLanded,
              double waitedSince) override;
    double mediaTime() const override;

    // Inspection.
    const std::shared_ptr<platform::Window>& cover() const { return cover_; }
    /// The scene made last (it stays after the cover went away).
    const std::shared_ptr<Scene>& lastScene() const { return lastScene_; }
    const std::optional<LiveResize>& resize() const { return resize_; }
    const std::map<std::string, LeftView>& leftViews() const { return leftViews_; }
    /// The layer animations of the last animation or resize lift.
    const std::vector<AddedAnimation>& addedAnimations() const { return added_; }

    /// A rectangle of the model placed inside a cover over `display` (y up).
    static ui::ViewRect coverRect(const Rect& rect, const Rect& display);

  private:
    using PicturesReady = std::function<void(std::optional<Pictures>)>;

    void prepare(const Move& move, PicturesReady then);
    void capture(const std::string& displayUUID, const std::set<std::uint32_t>& container,
                 const std::set<std::uint32_t>& fading, const std::set<std::uint32_t>& excluded,
                 PicturesReady then);
    std::shared_ptr<Scene> makeScene(const Rect& display, const Pictures& pictures, const Rect& at,
                                     const ui::SharedImage& icon, bool backdropShown);
    std::shared_ptr<ui::View> frameLayer(const ui::ViewRect& frame) const;
    void play(const Move& move, const Pictures& pictures, const std::function<void()>& apply);
    void liftAnimations(Scene& scene, double duration);
    /// Shows the scene's first frame: cover opaque, in front, presented.
    void present(Scene& scene);

    /// Animates `set` from progress 0 to 1 starting `delay` seconds from now; until then it
    /// shows progress 0 (the first value).
    void animate(const std::string& key, double delay, double duration,
                 const ui::TimingCurve& curve, std::function<void(double)> set);
    void record(AddedAnimation animation) { added_.push_back(std::move(animation)); }
    void trace(const std::string& line) const {
        if (trace_) trace_(line);
    }
    double iconScale() const;

    OverlayContext context_;
    platform::CaptureService& captures_;
    Trace trace_;
    std::shared_ptr<platform::Window> cover_;
    bool running_ = false;
    std::optional<LiveResize> resize_;
    /// Counts resizes begun and ended, so that pictures arriving for an earlier one are known.
    std::uint64_t resizeSerial_ = 0;
    std::map<std::string, LeftView> leftViews_;
    std::shared_ptr<Scene> lastScene_;
    std::vector<AddedAnimation> added_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvane
