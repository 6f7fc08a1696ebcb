/*
 * Shows one phase of a voice session at a time in a small floating panel. `show` turns the phase
 * into texts, a colour name and a hide delay through `look`, fills the views, then has `place`
 * measure them and pass the sizes to `layout`, which does the geometry without touching a view.
 * The window and its views are made once, on the first `show`, and reused, so each `show` has to
 * overwrite what the last one left. A single timer slot holds the pending automatic hide, and both
 * `show` and `hide` cancel it before going on.
 */
#include "Voice/VoiceHUD.h"

#include <algorithm>
#include <cmath>

#include "ViewWindowContent.h"

namespace orvane {

namespace {

const ui::Font statusFont{"DejaVu Sans", 11, 600};
const ui::Font messageFont{"DejaVu Sans", 15, 400};
// Only the size the window is made with; `place` replaces it with the measured one.
constexpr double panelWidth = 520, panelHeight = 84;
constexpr double insetTop = 12, insetLeft = 18, insetBottom = 12, insetRight = 14;
constexpr double lineGap = 3, buttonGap = 12;
constexpr double cornerRadius = 14;

// The right and top edges are excluded, so a point on the border of two adjoining screens belongs
// to one of them: with frames starting at x 0 and 1920, both 1920 wide, x = 1920 is in the second
// only.
bool contains(const platform::ScreenRect& r, const platform::ScreenPoint& p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

// Stands in when the theme has no colour of that name. Names not listed, such as the label
// colours, come out as translucent white, which stays readable on the dark panel.
ui::Color fallback(const std::string& name) {
    if (name == "systemRedColor") return {1.0, 0.27, 0.23, 1};
    if (name == "systemGreenColor") return {0.2, 0.84, 0.29, 1};
    if (name == "systemOrangeColor") return {1.0, 0.62, 0.04, 1};
    return ui::Color::white(0.55);
}

/// The heads-up material is dark on either appearance: its texts take the dark appearance's
/// colours, or black text would sit on the near-black fill.
ui::Color onPanel(const ui::Theme& theme, const std::string& name) {
    return theme.color(name, ui::Appearance::dark).value_or(fallback(name));
}

}  // namespace

// Phases without a delay, listening and working, stay until another `show` or `hide`. A done phase
// that can be undone gets 6 seconds instead of 2.5, which leaves time to reach the button.
VoiceHUD::Look VoiceHUD::look(const Phase& phase) {
    using K = Phase::Kind;
    switch (phase.kind) {
        case K::listening:
            return {"\u25CF Listening", "systemRedColor",
                    phase.text.empty() ? "Say what you want\u2026" : phase.text, false,
                    std::nullopt};
        case K::working:
            return {"Working\u2026", "secondaryLabelColor", phase.text, false, std::nullopt};
        case K::done:
            return {"Done", "systemGreenColor", phase.text, phase.undoable,
                    phase.undoable ? 6.0 : 2.5};
        case K::tested:
            return {"Microphone test \u00B7 Nothing executed", "secondaryLabelColor", phase.text,
                    false, 8.0};
        case K::failed:
            return {"Couldn't do that", "systemOrangeColor", phase.text, false, 4.0};
    }
    return {};
}

// Works from the sizes alone. With a 400 wide message, a narrower status and a 60 wide button, the
// fit is 18 + 400 + 12 + 60 + 14 = 504, within 360 to 560, and the texts get 504 - 32 - 72 = 400.
std::optional<VoiceHUD::Layout> VoiceHUD::layout(ui::TextSize status, ui::TextSize message,
                                                 std::optional<ui::TextSize> undo,
                                                 const std::vector<platform::Screen>& screens,
                                                 platform::ScreenPoint pointer) {
    if (screens.empty()) return std::nullopt;
    // The first screen serves when the pointer is in none of the frames.
    const platform::Screen* screen = &screens.front();
    for (const auto& candidate : screens)
        if (contains(candidate.frame, pointer)) {
            screen = &candidate;
            break;
        }
    const double stackWidth = std::max(status.width, message.width);
    const double stackHeight = status.height + lineGap + message.height;
    // The taller of the text stack and the button sets the height, and the other is centred in it.
    // Texts 14 and 20 high give 14 + 3 + 20 = 37, so without a taller button the panel is 12 + 37
    // + 12 = 61 high.
    const double inner = std::max(stackHeight, undo ? undo->height : 0.0);
    const double fit = insetLeft + stackWidth + (undo ? buttonGap + undo->width : 0) + insetRight;
    const double width = std::clamp(std::ceil(fit), minimumWidth, maximumWidth);
    const double height = std::ceil(insetTop + inner + insetBottom);

    Layout out;
    const auto& v = screen->visibleFrame;
    // Screen coordinates grow upwards, so the top edge is v.y + v.height, and both the gap and the
    // panel's height are taken off to reach the origin. The visible frame is used here, while the
    // pointer was matched against the full one.
    out.frame = {std::round(v.x + (v.width - width) / 2), v.y + v.height - topGap - height, width,
                 height};
    const double top = insetTop + (inner - stackHeight) / 2;
    // Clamping the panel to its maximum can leave less room than the texts measured, hence the
    // limit at zero and the `std::min` on both widths below.
    const double textWidth =
        std::max(0.0, width - insetLeft - insetRight - (undo ? buttonGap + undo->width : 0));
    out.status = {insetLeft, top, std::min(textWidth, std::max(status.width, 1.0)), status.height};
    out.message = {insetLeft, top + status.height + lineGap, std::min(textWidth, messageWidth),
                   message.height};
    if (undo)
        out.undo = {width - insetRight - undo->width, insetTop + (inner - undo->height) / 2,
                    undo->width, undo->height};
    return out;
}

VoiceHUD::VoiceHUD(OverlayServices& services, platform::DisplayServer& displays)
    : services_(services), displays_(displays) {}

// The timer's closure holds a plain `this`, so it has to be cancelled before the members go.
VoiceHUD::~VoiceHUD() {
    if (hideTimer_) hideTimer_->cancel();
    if (panel_) panel_->close();
}

// Makes the window and views without texts or final frames; `show` and `place` supply those. Runs
// once, guarded by `panel_` in `show`.
void VoiceHUD::build() {
    panel_ = services_.windowHost.makeWindow({0, 0, panelWidth, panelHeight},
                                             platform::WindowLevel::statusBar);
    panel_->setHasShadow(true);
    panel_->setCollectionBehavior(platform::WindowCollection::canJoinAllSpaces |
                                  platform::WindowCollection::stationary |
                                  platform::WindowCollection::fullScreenAuxiliary);
    content_ = std::make_shared<ui::VisualEffectView>(
        ui::ViewRect{0, 0, panelWidth, panelHeight}, ui::VisualEffectView::Material::hudWindow,
        ui::VisualEffectView::Blending::behindWindow, ui::VisualEffectView::State::active);
    // `layout` gives the inner frames from the top left with y down, so the content view has to be
    // flipped to match.
    content_->setFlipped(true);
    content_->setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
    content_->updateLayer([](ui::Layer& layer) {
        layer.cornerRadius = cornerRadius;
        layer.masksToBounds = true;
    });
    status_ = std::make_shared<TextLabel>(ui::ViewRect{}, *services_.text);
    status_->setFont(statusFont);
    content_->addSubview(status_);
    label_ = std::make_shared<ui::WrappingLabel>(ui::ViewRect{}, *services_.text);
    label_->setFont(messageFont);
    label_->setTextColor(onPanel(services_.theme, "labelColor"));
    label_->setPreferredMaxWidth(messageWidth);
    content_->addSubview(label_);
    // The button is sized once from its title. `place` later reads this size back from its frame
    // and only moves it, so the measure stays the same from one `show` to the next.
    const auto undoSize = FirstClickButton::fittingSize(services_, "Undo");
    undoButton_ = std::make_shared<FirstClickButton>(
        ui::ViewRect{0, 0, undoSize.width, undoSize.height}, services_, "Undo", [this] {
            // The panel owns the button: it exists while this does.
            undoPressed();
        });
    undoButton_->setHidden(true);
    content_->addSubview(undoButton_);
    panel_->setContent(std::make_shared<ui::ViewWindowContent>(content_));
    content_->noteBuilt();
}

// The old timer goes first, or a delay left from an earlier phase would hide the new one early.
// Texts and the button's visibility are set before `place`, which measures them, and the panel
// comes to the front only once it has its frame.
void VoiceHUD::show(const Phase& phase) {
    if (!panel_) build();
    if (hideTimer_) hideTimer_->cancel();
    hideTimer_.reset();
    undoButton_->setHidden(true);
    const Look shown = look(phase);
    phase_ = phase;
    status_->setText(shown.status);
    status_->setTextColor(onPanel(services_.theme, shown.colourName));
    label_->setText(shown.message);
    undoButton_->setHidden(!shown.showsUndo);
    if (shown.hideAfter) hide(*shown.hideAfter);
    place();
    panel_->orderFront();
}

// The message is measured at no more than 400 wide and three lines high. A hidden button counts as
// absent and takes no room. Without a screen every frame stays as it was.
void VoiceHUD::place() {
    const double lines = label_->lineHeight() * messageLines;
    const ui::TextSize message = label_->fittingSize(messageWidth, lines);
    const ui::TextSize status = status_->naturalSize();
    std::optional<ui::TextSize> undo;
    if (!undoButton_->isHidden())
        undo = ui::TextSize{undoButton_->frame().width, undoButton_->frame().height};
    const auto placed =
        layout(status, message, undo, displays_.screens(), displays_.mouseLocation());
    if (!placed) return;
    panel_->setFrame(placed->frame);
    content_->setFrame({0, 0, placed->frame.width, placed->frame.height});
    status_->setFrame(placed->status);
    label_->setFrame(placed->message);
    if (undo) undoButton_->setFrame(placed->undo);
}

// A new call replaces a pending hide. `phase_` is kept, so `phase()` still gives the last phase
// after the panel is gone.
void VoiceHUD::hide(double seconds) {
    if (hideTimer_) hideTimer_->cancel();
    hideTimer_.reset();
    if (seconds > 0) {
        // The timer is cancelled when the panel's owner goes, so `this` outlives it.
        hideTimer_ = services_.runtime.mainQueue().asyncAfter(delayFromSeconds(seconds), [this] {
            hideTimer_.reset();
            if (panel_) panel_->orderOut();
        });
        return;
    }
    if (panel_) panel_->orderOut();
}

// Hides before calling out, so that a handler which calls `show` keeps its new panel; the other
// way round this would hide it again.
void VoiceHUD::undoPressed() {
    hide(0);
    if (onUndo) onUndo();
}

}  // namespace orvane
