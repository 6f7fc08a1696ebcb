#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Alert.h"
#include "Runtime.h"
#include "TextField.h"
#include "TextSystem.h"
#include "Theme.h"
#include "ViewWindowContent.h"
#include "Window.h"

namespace orvane::ui {

/// An alert's accessory that this toolkit shows: the view, at the accessory's size.
struct ViewAccessory final : platform::AlertAccessory {
    std::shared_ptr<View> view;
};

/// Modal alerts drawn by the toolkit in a panel of our own: the message in bold, the
/// informative text wrapped below it, an optional text field (280 × 24, taking the keyboard)
/// and suppression check box, and the buttons in a row at the bottom right, the first (the
/// default, answered by Return) at the right. "Cancel" answers Escape. The panel stands at
/// the alert's level (27 unless it names one), centred on the main display, and holds the
/// keyboard while it is open; `run` runs the main queue until the alert is answered, so the
/// caller must hold no lock that the main queue's work takes. Main thread only.
/// A `ViewAccessory` stands below the texts and the field; the panel widens to hold it.
class Dialogs {
  public:
    static constexpr double width = 420, margin = 20, buttonHeight = 28, buttonGap = 10,
                            fieldWidth = 280, fieldHeight = 24;
    static constexpr int defaultLevel = 27;

    Dialogs(platform::WindowHost& windows, platform::Runtime& runtime, TextSystem& text,
            const Theme& theme, std::function<platform::ScreenRect()> mainDisplay);

    /// Shows the alert and waits for its answer.
    platform::AlertAnswer run(const platform::Alert& alert);

    /// While an alert is open: its panel, field and the answering of a button (for the
    /// keys and clicks the panel gets, and for tests).
    std::shared_ptr<platform::Window> window() const { return window_; }
    TextField* field() const { return field_.get(); }
    void answer(int response);
    /// Calls `shown` each time a panel is on screen, before the nested loop waits.
    void onShown(std::function<void()> shown) { onShown_ = std::move(shown); }

  private:
    platform::WindowHost& windows_;
    platform::Runtime& runtime_;
    TextSystem& text_;
    const Theme& theme_;
    std::function<platform::ScreenRect()> mainDisplay_;
    std::function<void()> onShown_;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<TextField> field_;
    std::optional<int> response_;
    bool suppressed_ = false;
};

}  // namespace orvane::ui
