/*
 * Builds the settings window once, then shows and hides that same window. Showing refreshes the
 * model, centres the window, rebuilds its content and starts a repeating refresh; closing stops
 * the refresh and fades the window before ordering it out. A closing flag links the two, so
 * showing during a fade can call it off and the fade's completion knows whether to hide the
 * window. Callbacks hold the panel weakly, so it must be owned by a shared pointer; otherwise they
 * find no panel and do nothing.
 */
#include "Settings/SettingsPanel.h"

#include <cmath>

#include "Settings/SettingsView.h"
#include "TimingCurve.h"
#include "ViewWindowContent.h"

namespace orvane {

namespace {

// The right and bottom edges are excluded, so a point on the border of two adjoining screens
// belongs to just one. With x 0 and width 1920, 1919 is inside and 1920 is not.
bool contains(const platform::ScreenRect& r, const platform::ScreenPoint& p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

}  // namespace

SettingsPanel::SettingsPanel(Services services, std::unique_ptr<SettingsModel> model)
    : services_(std::move(services)), model_(std::move(model)) {}

// The animations are cancelled before the window closes, so none keeps running on it. Weak
// pointers to the panel have already expired here, so a close callback does nothing. The content
// host is destroyed before the model its view refers to.
SettingsPanel::~SettingsPanel() {
    refreshTimer_.reset();
    if (panel_) {
        services_.animator.cancel("settings.rise");
        services_.animator.cancel("alpha:" + std::to_string(panel_->window().number()));
        panel_->window().close();
    }
}

SettingsPanelSize SettingsPanel::size() {
    // Worked out once and kept, so the window's minimum size, the view's layout and the centring
    // agree even if the screens change later.
    if (!size_) {
        std::vector<SettingsPanelSize::Screen> frames;
        for (const auto& screen : services_.displays.screens())
            frames.push_back({screen.visibleFrame.width, screen.visibleFrame.height});
        size_ = SettingsPanelSize::fitting(frames);
    }
    return *size_;
}

// The order matters: the view is mounted before its layer is shaped and before the window's
// content is looked up, and the panel is attached last, when its close handler and content are in
// place.
void SettingsPanel::makePanel() {
    const SettingsPanelSize sized = size();
    platform::ManagedWindowStyle style;
    style.title = title;
    style.minWidth = sized.width;
    style.minHeight = sized.height;
    style.movableByBackground = true;
    auto window =
        services_.windows.makeManagedWindow({0, 0, sized.width, sized.height}, level, style);
    window->setHasShadow(true);
    window->setCollectionBehavior(platform::WindowCollection::moveToActiveSpace |
                                  platform::WindowCollection::fullScreenAuxiliary);
    panel_ = std::make_unique<ui::KeyPanel>(window);
    std::weak_ptr<SettingsPanel> weak = weak_from_this();
    // A strong pointer here would form a cycle, since the panel owns the object that holds this
    // callback.
    panel_->onClose = [weak] {
        if (auto self = weak.lock()) self->close();
    };
    SettingsView view{*model_,
                      [weak] {
                          if (auto self = weak.lock()) self->close();
                      },
                      services_.symbols, sized, services_.version};
    // The builder keeps its own copy of the view, which still refers to the model, so the host
    // must not outlive the model.
    host_ = std::make_unique<ui::DeclarativeHost>(
        ui::DeclarativeHost::Services{services_.runtime, services_.theme, services_.text,
                                      &services_.animator, services_.pasteboard, services_.menus},
        [view](ui::BuildContext& context) { return view.body(context); });
    host_->mount(*window);
    // The rounded shape: the content is cut to its corners, and without a compositing
    // manager the window is shaped to them.
    host_->view()->updateLayer([](ui::Layer& layer) {
        layer.cornerRadius = cornerRadius;
        layer.masksToBounds = true;
        layer.backgroundColor = ui::Color::clear();
    });
    if (auto content = std::dynamic_pointer_cast<ui::ViewWindowContent>(window->content()))
        content->setWindow(window);
    panel_->attach();
}

void SettingsPanel::prepare() {
    if (panel_) return;
    // Refreshed first, so the first build of the views already reads a filled snapshot.
    model_->refresh();
    makePanel();
}

std::optional<platform::ScreenRect> SettingsPanel::screenUnderPointer() {
    const auto screens = services_.displays.screens();
    const auto pointer = services_.displays.mouseLocation();
    // The whole frame is tested but the visible one returned, so a pointer over a reserved strip
    // such as a dock still picks that screen.
    for (const auto& screen : screens)
        if (contains(screen.frame, pointer)) return screen.visibleFrame;
    const auto main = services_.displays.mainDisplay();
    for (const auto& screen : screens)
        if (screen.screenNumber == main) return screen.visibleFrame;
    // Last resort when the main display is not in the list. With no screens at all the caller
    // leaves the window where it is.
    if (!screens.empty()) return screens.front().visibleFrame;
    return std::nullopt;
}

void SettingsPanel::show(std::optional<SettingsSection> section) {
    if (section) model_->selection.set(*section);
    model_->refresh();
    if (!panel_) makePanel();
    platform::Window& window = panel_->window();
    const SettingsPanelSize sized = size();
    // Rounded to whole coordinates. A visible frame at x 0 and 1920 wide with a window 801 wide
    // gives 559.5, which becomes 560.
    if (auto visible = screenUnderPointer())
        window.setFrame({std::round(visible->x + visible->width / 2 - sized.width / 2),
                         std::round(visible->y + visible->height / 2 - sized.height / 2),
                         sized.width, sized.height});
    // Read before the window is ordered in. A window that is still fading out counts as visible,
    // so it returns without a second rise.
    const bool wasVisible = window.isVisible();
    if (closing_) {
        // Shown again while fading out: the fade stops and the window stays.
        closing_ = false;
        // The flag is cleared before the cancel, so the fade's completion cannot hide the window
        // even if the cancel runs it. The key must match the window's number, as in the
        // destructor.
        services_.animator.cancel("alpha:" + std::to_string(window.number()));
        window.setAlpha(1);
    }
    model_->isOnScreen.set(true);
    // What the page shows now is drawn before the window maps.
    host_->rebuild();
    // Faded in and risen from its first picture, which a window that cannot fade shows at
    // once.
    if (!wasVisible) animateIn();
    window.makeKey();
    window.orderFront();
    std::weak_ptr<SettingsPanel> weak = weak_from_this();
    // The old timer is dropped before a new one starts, so repeated calls never leave two running.
    refreshTimer_.reset();
    refreshTimer_ = services_.runtime.repeatingTimer(services_.runtime.mainQueue(), refreshInterval,
                                                     refreshInterval, [weak] {
                                                         if (auto self = weak.lock())
                                                             self->model_->refresh();
                                                     });
}

void SettingsPanel::animateIn() {
    auto window = panel_->sharedWindow();
    window->setAlpha(0);
    // The rise scales the picture the window keeps, as a compositor scales a layer: the
    // views draw only what changed while the window was hidden, not once a frame.
    std::weak_ptr<ui::ViewWindowContent> content =
        std::dynamic_pointer_cast<ui::ViewWindowContent>(window->content());
    // The starting scale is set by hand, so the first picture is already at 0.96 before the
    // animator's first step. The animation holds the content weakly and does nothing once it is
    // gone.
    if (auto c = content.lock()) c->setPresentationScale(riseFrom);
    services_.animator.animateValue("settings.rise", riseFrom, 1, riseDuration,
                                    ui::TimingCurve(0.2, 0.9, 0.3, 1.0), [content](double scale) {
                                        if (auto c = content.lock()) c->setPresentationScale(scale);
                                    });
    services_.animator.animateAlpha(window, 1, fadeInDuration, ui::TimingCurve::defaultCurve());
}

// The model is marked off screen and the refresh stopped even when there is no visible window to
// fade.
void SettingsPanel::close() {
    model_->isOnScreen.set(false);
    refreshTimer_.reset();
    if (!panel_ || !panel_->window().isVisible()) return;
    // A second close during the fade leaves the running one alone.
    if (closing_) return;
    closing_ = true;
    auto window = panel_->sharedWindow();
    std::weak_ptr<SettingsPanel> weak = weak_from_this();
    services_.animator.animateAlpha(window, 0, fadeOutDuration, ui::TimingCurve::defaultCurve(),
                                    [weak](bool finished) {
                                        auto self = weak.lock();
                                        // The window is hidden only if the fade ran to its end and
                                        // no later show has cleared the flag.
                                        if (!self || !finished || !self->closing_) return;
                                        self->closing_ = false;
                                        self->panel_->window().orderOut();
                                        // Full opacity is restored only after the window is
                                        // hidden, so it does not flash.
                                        self->panel_->window().setAlpha(1);
                                    });
}

}  // namespace orvane
