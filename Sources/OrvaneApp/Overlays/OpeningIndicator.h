#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "OverlayContext.h"
#include "Overlays/TextLabel.h"
#include "SpinnerView.h"

namespace orvane {

/// While an application opens into a pane, dims the pane and shows a pill in its middle with
/// the app's icon, "Opening <app>…" and a spinner. One panel for the program: a newer `show`
/// replaces an older one, and every showing ends by `dismiss` or `timeout` seconds after it
/// began. Main thread only.
class OpeningIndicator {
  public:
    static constexpr double timeout = 13;
    static constexpr double fadeIn = 0.1;
    static constexpr double fadeOut = 0.16;

    /// An application icon for a file path; none: no icon.
    using IconSource = std::function<ui::SharedImage(const std::string& path)>;

    /// `icons` defaults to a stand-in icon named after the file.
    explicit OpeningIndicator(OverlayContext context, IconSource icons = {}, double iconScale = 2);
    ~OpeningIndicator();
    OpeningIndicator(const OpeningIndicator&) = delete;
    OpeningIndicator& operator=(const OpeningIndicator&) = delete;

    /// `rect` in the model's space: normally the frame of the pane being filled.
    void show(const Rect& rect, const std::string& appName,
              const std::optional<std::string>& iconPath);
    void dismiss();

    /// The pill's parts inside a panel of `width` × `height` for a label `textWidth` wide;
    /// origins bottom-left. None when the panel is too narrow to hold any pill (32 pt or
    /// less), so nothing is ever given a negative size.
    struct PillLayout {
        ui::ViewRect pill, icon, label, spinner;
    };
    static std::optional<PillLayout> layoutPill(double width, double height, double textWidth);
    static std::string labelText(const std::string& appName);

    const std::shared_ptr<platform::Window>& panel() const { return panel_; }
    ui::View* pill() const { return pill_.get(); }
    ui::View* icon() const { return icon_.get(); }
    TextLabel* label() const { return label_.get(); }
    ui::SpinnerView* spinner() const { return spinner_.get(); }
    std::uint64_t generation() const { return generation_; }

  private:
    void makePanel();

    OverlayContext context_;
    IconSource icons_;
    double iconScale_;
    std::shared_ptr<platform::Window> panel_;
    std::shared_ptr<ui::View> content_;
    std::shared_ptr<ui::View> pill_;
    std::shared_ptr<ui::View> icon_;
    std::shared_ptr<TextLabel> label_;
    std::shared_ptr<ui::SpinnerView> spinner_;
    std::uint64_t generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvane
