#pragma once

#include <memory>
#include <optional>

#include "AttributedLabel.h"
#include "Image.h"
#include "Omnibox/OmniboxContext.h"
#include "Omnibox/OmniboxStyle.h"
#include "Palette/PaletteResult.h"
#include "TabBars/ImageView.h"
#include "View.h"

namespace orvane {

/// One result row of the search control: the icon on its tile, the title with its matched
/// characters in bold and the accent colour, the subtitle after it on the same line, the
/// hint at the right (after "↩ " on the selected row) and the selection highlight. The
/// title never takes more than 62 % of the room between icon and hint. Made and reused by
/// its list; takes no hits (the list answers the pointer). Main thread.
class OmniboxRowView : public ui::View {
  public:
    OmniboxRowView(const OmniboxStyle& style, const OmniboxContext& context);

    /// Shows `result`; each call that changes what the row shows counts as one build of it
    /// (the same result, picture and selection again change nothing).
    void configure(const PaletteResult& result, ui::SharedImage image, bool isSymbol,
                   bool selected);
    /// Lays the parts out for the row's current size.
    void layoutParts();

    const ui::View& selection() const { return *selection_; }
    const ui::View& iconTile() const { return *iconTile_; }
    const ImageView& icon() const { return *icon_; }
    const ui::AttributedLabel& title() const { return *title_; }
    const ui::AttributedLabel& subtitle() const { return *subtitle_; }
    const ui::AttributedLabel& hint() const { return *hint_; }
    bool isSymbol() const { return isSymbol_; }

  private:
    OmniboxStyle style_;
    const OmniboxContext& context_;
    std::shared_ptr<ui::View> selection_;
    std::shared_ptr<ui::View> iconTile_;
    std::shared_ptr<ImageView> icon_;
    std::shared_ptr<ui::AttributedLabel> title_;
    std::shared_ptr<ui::AttributedLabel> subtitle_;
    std::shared_ptr<ui::AttributedLabel> hint_;
    bool isSymbol_ = false;
    /// What the last `configure` showed, at which size.
    struct Shown {
        PaletteResult result;
        ui::SharedImage image;
        bool isSymbol = false, selected = false;
        double width = 0, height = 0;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> shown_;
};

}  // namespace orvane
