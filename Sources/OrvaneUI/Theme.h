#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Color.h"
#include "Declarative/ObservableObject.h"

namespace orvane::ui {

enum class Appearance { light, dark };

/// Named colours, the accent colour, reduce motion and the appearance. Tests set what they
/// need; the defaults are the light appearance with a blue accent.
class Theme {
  public:
    Theme();

    /// A named colour ("labelColor", "separatorColor", "windowBackgroundColor"...) for the
    /// current appearance; none for an unknown name.
    std::optional<Color> color(const std::string& name) const;
    /// The named colour in a given appearance (a view tree may draw in another scheme).
    std::optional<Color> color(const std::string& name, Appearance appearance) const;
    void setColor(const std::string& name, Appearance appearance, Color color);

    /// The accent in sRGB, or none when the system's accent "cannot convert" to sRGB (callers
    /// then fall back to their own colour).
    std::optional<Color> accent() const;
    void setAccent(std::optional<Color> accent) { accent_ = accent; }

    bool reduceMotion() const { return reduceMotion_; }
    /// Tells `changes` when the choice changes, so that the views built on it are built again.
    void setReduceMotion(bool on) {
        if (on == reduceMotion_) return;
        reduceMotion_ = on;
        changes_->notifyChanged();
    }
    /// Announces the changes of the desktop's choices (reduce motion); a copy of the theme
    /// announces on the same object.
    ObservableObject& changes() const { return *changes_; }
    Appearance appearance() const { return appearance_; }
    void setAppearance(Appearance a) { appearance_ = a; }

  private:
    std::map<std::pair<std::string, Appearance>, Color> colors_;
    std::optional<Color> accent_;
    bool reduceMotion_ = false;
    std::shared_ptr<ObservableObject> changes_ = std::make_shared<ObservableObject>();
    Appearance appearance_ = Appearance::light;
};

}  // namespace orvane::ui
