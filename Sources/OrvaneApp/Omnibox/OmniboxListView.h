#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Omnibox/OmniboxContext.h"
#include "Omnibox/OmniboxHeaderView.h"
#include "Omnibox/OmniboxRowView.h"
#include "Omnibox/OmniboxStyle.h"
#include "Palette/PaletteSection.h"
#include "View.h"

namespace orvane {

/// The search control's list of section headers and result rows, top to bottom (flipped).
/// `show` lays out the frame of every entry in one pass, but views exist only for entries
/// within three rows of the visible area: `tile` hides the others in free pools and takes
/// from the pools before it makes a view, so a list of thousands costs a screenful of
/// views. A row index indexes all sections' results in order. Main thread; the context
/// outlives the list.
class OmniboxListView : public ui::View {
  public:
    /// An item's picture and whether it is a symbol (tinted, on a tile, never scaled).
    using ImageFunction = std::function<std::pair<ui::SharedImage, bool>(const PaletteItem&)>;

    OmniboxListView(const OmniboxStyle& style, const OmniboxContext& context);

    std::function<void(int64_t row)> onHover;
    std::function<void(int64_t row)> onClick;

    /// Replaces the content and sizes the list to `width`; returns its height.
    double show(const std::vector<PaletteSection>& sections, double width, int64_t selected,
                ImageFunction image);
    /// Brings the views in line with the visible area.
    void tile();
    /// Moves the highlight; only the old and the new row's views change.
    void select(int64_t row);
    /// Gives rows still without an icon another chance.
    void refreshImages();
    /// The row under a point of the list's space, by bisection; none over a header or inset.
    std::optional<int64_t> rowAt(ui::ViewPoint p) const;

    int64_t selected() const { return selected_; }
    const std::vector<ui::ViewRect>& rowFrames() const { return rowFrames_; }
    const std::map<int64_t, std::shared_ptr<OmniboxRowView>>& rowsInUse() const {
        return rowsInUse_;
    }
    const std::map<std::size_t, std::shared_ptr<OmniboxHeaderView>>& headersInUse() const {
        return headersInUse_;
    }
    /// Row and header views made so far.
    int viewsMade() const { return viewsMade_; }

    bool mouse(const ui::MouseEvent& event) override;

  private:
    struct Entry {
        bool isHeader = false;
        std::string title;
        int64_t row = 0;
        ui::ViewRect frame;
    };

    void configure(int64_t row, OmniboxRowView& view);

    OmniboxStyle style_;
    const OmniboxContext& context_;
    std::vector<Entry> entries_;
    std::vector<PaletteResult> results_;
    int64_t selected_ = 0;
    ImageFunction image_;
    std::vector<ui::ViewRect> rowFrames_;
    std::vector<std::shared_ptr<OmniboxRowView>> freeRows_;
    std::vector<std::shared_ptr<OmniboxHeaderView>> freeHeaders_;
    std::map<int64_t, std::shared_ptr<OmniboxRowView>> rowsInUse_;
    std::map<std::size_t, std::shared_ptr<OmniboxHeaderView>> headersInUse_;
    int viewsMade_ = 0;
    /// New results since the last tiling: the rows and headers kept in use show them.
    bool refresh_ = false;
};

}  // namespace orvane
