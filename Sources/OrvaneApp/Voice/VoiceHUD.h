#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/WorkItem.h"
#include "DisplayServer.h"
#include "TabBars/FirstClickButton.h"
#include "TabBars/OverlayServices.h"
#include "TextSystem.h"
#include "View.h"
#include "VisualEffectView.h"
#include "Window.h"
#include "WrappingLabel.h"

namespace orvane {

/// The small panel near the top of the screen under the pointer that tells what a voice
/// session does: listening, working, done (with Undo), a microphone test's result, or a
/// failure. One of our windows at the status level that never takes the focus; built on the
/// first `show` and then only hidden. The services and displays outlive it. Main thread.
class VoiceHUD {
  public:
    struct Phase {
        enum class Kind { listening, working, done, tested, failed };
        Kind kind = Kind::listening;
        std::string text;
        bool undoable = false;

        static Phase listening(std::string text) { return {Kind::listening, std::move(text)}; }
        static Phase working(std::string text) { return {Kind::working, std::move(text)}; }
        static Phase done(std::string text, bool undoable) {
            return {Kind::done, std::move(text), undoable};
        }
        static Phase tested(std::string text) { return {Kind::tested, std::move(text)}; }
        static Phase failed(std::string text) { return {Kind::failed, std::move(text)}; }
        bool operator==(const Phase&) const = default;
    };

    /// What a phase shows: the status line and the theme colour it is drawn in, the message,
    /// whether Undo shows, and the delay of the automatic hide (none: stays).
    struct Look {
        std::string status;
        std::string colourName;
        std::string message;
        bool showsUndo = false;
        std::optional<double> hideAfter;
    };
    static Look look(const Phase& phase);

    static constexpr double minimumWidth = 360, maximumWidth = 560;
    static constexpr double messageWidth = 400;
    static constexpr int messageLines = 3;
    static constexpr double topGap = 12;

    /// Where everything goes, from the measured sizes: the panel's frame on the screen (y up)
    /// and, in the panel (top-left origin, y down), the status line, the message and Undo.
    struct Layout {
        platform::ScreenRect frame;
        ui::ViewRect status, message, undo;
    };
    /// None without any screen. `undo` is the button's size when it shows.
    static std::optional<Layout> layout(ui::TextSize status, ui::TextSize message,
                                        std::optional<ui::TextSize> undo,
                                        const std::vector<platform::Screen>& screens,
                                        platform::ScreenPoint pointer);

    VoiceHUD(OverlayServices& services, platform::DisplayServer& displays);
    ~VoiceHUD();
    VoiceHUD(const VoiceHUD&) = delete;
    VoiceHUD& operator=(const VoiceHUD&) = delete;

    /// Called when Undo is pressed, after the panel hid.
    std::function<void()> onUndo;

    void show(const Phase& phase);
    /// Hides after `seconds`, or at once for 0 or less.
    void hide(double seconds);
    void undoPressed();

    /// What shows now (for tests and the trace): none before the first `show`.
    const std::optional<Phase>& phase() const { return phase_; }
    bool isShown() const { return panel_ && panel_->isVisible(); }
    bool showsUndo() const { return undoButton_ && !undoButton_->isHidden(); }
    const std::shared_ptr<platform::Window>& panel() const { return panel_; }
    const ui::WrappingLabel* message() const { return label_.get(); }
    const TextLabel* status() const { return status_.get(); }
    FirstClickButton* undoButton() const { return undoButton_.get(); }

  private:
    void build();
    void place();

    OverlayServices& services_;
    platform::DisplayServer& displays_;
    std::shared_ptr<platform::Window> panel_;
    std::shared_ptr<ui::VisualEffectView> content_;
    std::shared_ptr<ui::WrappingLabel> label_;
    std::shared_ptr<TextLabel> status_;
    std::shared_ptr<FirstClickButton> undoButton_;
    std::shared_ptr<WorkItem> hideTimer_;
    std::optional<Phase> phase_;
};

}  // namespace orvane
