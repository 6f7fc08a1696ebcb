#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Model/WindowTable.h"
#include "Reducer/AwayPlaceholder.h"
#include "TabBars/OverlayServices.h"
#include "Window.h"

namespace orvane {

/// One panel per pane whose shown window is away (minimised, or in its own full screen),
/// just below the ordinary windows and exactly over the pane. An unchanged placeholder
/// leaves its panel untouched; a changed one gets a new view in the same panel. Main
/// thread only; made through `create`, since the views hold it weakly.
class AwayPlaceholderManager : public std::enable_shared_from_this<AwayPlaceholderManager> {
  public:
    using Panel = std::shared_ptr<platform::Window>;

    static std::shared_ptr<AwayPlaceholderManager> create(OverlayServices& services);

    /// The placeholder whose button was pressed.
    std::function<void(const AwayPlaceholder&)> onRestore;

    /// Shows, updates or removes panels so that exactly `placeholders` (with a known window)
    /// are shown. Frames are in display-bounds coordinates.
    void render(const std::vector<AwayPlaceholder>& placeholders, const WindowTable& windows);

    const std::map<std::string, Panel>& panels() const { return panels_; }
    const std::map<std::string, AwayPlaceholder>& shown() const { return shown_; }
    /// How many placeholder views were built so far.
    int viewsBuilt() const { return viewsBuilt_; }

  private:
    struct Token {};

  public:
    AwayPlaceholderManager(Token, OverlayServices& services) : services_(services) {}

  private:
    OverlayServices& services_;
    std::map<std::string, Panel> panels_;
    std::map<std::string, AwayPlaceholder> shown_;
    int viewsBuilt_ = 0;
};

}  // namespace orvane
