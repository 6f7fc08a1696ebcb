#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "Animator.h"
#include "Omnibox/OmniboxContext.h"
#include "Overlays/TextLabel.h"
#include "Palette/AppPickerSource.h"
#include "Palette/OmniboxField.h"
#include "Runtime.h"
#include "Separator.h"
#include "View.h"

namespace orvane {

/// A compact picker of installed applications for the windows that pin or float apps: the
/// search control in the app-picker style with a 230-point list, a rule, the key hints and
/// a "Done" button in a rounded frame with the accent's border, its height following the
/// list with a 0.18 s ease-out. Each pick reports the app and clears the query, the field
/// keeping the keyboard; Done or Escape on an empty query ends the picking. The host sets
/// `excluding` and calls `update` as its description changes. y grows upward, the field
/// at the top. Main thread; everything it is given outlives it.
class AppPicker : public ui::View {
  public:
    using OnPick = std::function<void(const std::string& bundleID, const std::string& name,
                                      const std::string& path)>;

    static constexpr double width = 360;
    static constexpr double maxListHeight = 230;
    static constexpr double hintHeight = 30;
    static constexpr double heightAnimation = 0.18;

    struct Surroundings {
        platform::Runtime& runtime;
        platform::Workspace& workspace;
        ui::Animator& animator;
        const OmniboxContext& omnibox;
        PaletteUsage& usage;
        AppPickerSource::InstalledApps installedApps;
    };

    /// `action` is the host's verb, "Pin" or "Float".
    AppPicker(std::string action, std::set<std::string> excluding, OnPick onPick,
              std::function<void()> onDone, Surroundings surroundings);
    ~AppPicker() override;

    /// A new set of apps not to list, applied to the control.
    void setExcluding(std::set<std::string> excluding);
    /// Applies the current description (callbacks, revision) to the control.
    void update();

    /// The field's wanted height as the picker last took it.
    double fieldHeight() const { return height_; }
    int64_t picks() const { return picks_; }
    OmniboxView& omnibox() { return *omnibox_; }
    const TextLabel& hint() const { return *hint_; }
    ui::View& doneButton() { return *done_; }
    /// "↑↓ select   ↩ <action>   esc done", the action lowercased.
    static std::string hintText(const std::string& action);

  private:
    OmniboxField description();
    void pick(const PaletteItem& item);
    void setFieldHeight(double height);
    void layout(double fieldHeight);

    std::string action_;
    std::set<std::string> excluding_;
    OnPick onPick_;
    std::function<void()> onDone_;
    Surroundings surroundings_;
    AppPickerSource source_;
    double height_ = 38;
    int64_t picks_ = 0;
    OmniboxField::Coordinator coordinator_;
    std::shared_ptr<OmniboxView> omnibox_;
    std::shared_ptr<ui::Separator> rule_;
    std::shared_ptr<TextLabel> hint_;
    std::shared_ptr<ui::View> done_;
    std::shared_ptr<AppPicker*> self_;
};

}  // namespace orvane
