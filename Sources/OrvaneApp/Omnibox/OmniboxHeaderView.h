#pragma once

#include <memory>
#include <string>

#include "Omnibox/OmniboxContext.h"
#include "Omnibox/OmniboxStyle.h"
#include "Overlays/TextLabel.h"
#include "View.h"

namespace orvane {

/// The title of one section of the search control's list, in small semibold secondary
/// text. Made and reused by its list; takes no hits. Main thread.
class OmniboxHeaderView : public ui::View {
  public:
    OmniboxHeaderView(const OmniboxStyle& style, const OmniboxContext& context);

    /// Shows `title` over `frame`; each call counts as one build.
    void show(const std::string& title, const ui::ViewRect& frame);
    const TextLabel& label() const { return *label_; }

  private:
    OmniboxStyle style_;
    std::shared_ptr<TextLabel> label_;
};

}  // namespace orvane
