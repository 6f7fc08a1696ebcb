#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AttributedLabel.h"
#include "Omnibox/OmniboxContext.h"
#include "Omnibox/OmniboxListView.h"
#include "Omnibox/OmniboxStyle.h"
#include "Palette/PaletteSection.h"
#include "ScrollView.h"
#include "Separator.h"
#include "TabBars/ImageView.h"
#include "TextField.h"
#include "View.h"

namespace orvane {

/// The search control of every palette surface: a one-line field with a magnifier and the
/// top title's completion faded behind the caret, a scrolling list of ranked sections, and
/// (with the palette style) a footer of key hints. It knows nothing of what it searches:
/// the owner supplies `rank` and hears the choice, the cancel and the height the control
/// wants (and resizes it from inside `onHeightChange`, through `setFrameSize`). Typing
/// ranks again and selects the first row; the arrows move the selection with wrap-around,
/// Tab (or Right at the end) completes the top title, Return chooses, Escape clears and
/// then cancels. y grows upward. Main thread; the context outlives the view, and nothing
/// the view hands to its list, clip view or icon cache outlives it.
class OmniboxView : public ui::View {
  public:
    OmniboxView(const OmniboxStyle& style, const OmniboxContext& context);
    ~OmniboxView() override;

    std::function<std::vector<PaletteSection>(const std::string& query)> rank;
    std::function<void(const PaletteItem&)> onChoose;
    std::function<void()> onCancel;
    std::function<void(double height)> onHeightChange;
    double maxListHeight = 360;

    /// With a query, the field takes it (caret at the end) first; then the field's text is
    /// ranked and shown from the top.
    void reload(std::optional<std::string> query, bool keepingSelection);
    /// Makes the field its window's first responder, the caret at the end.
    void focus();
    /// Resizes the control, laying the list out again when the width changed.
    void setFrameSize(double width, double height);
    /// Handles a field-editor command; false lets the field do its own.
    bool doCommand(const std::string& selector);

    const OmniboxStyle& style() const { return style_; }
    double contentHeight() const { return contentHeight_; }
    int64_t selected() const { return selected_; }
    const std::vector<PaletteSection>& sections() const { return sections_; }
    const std::vector<PaletteResult>& results() const { return results_; }
    ui::TextField& field() { return *field_; }
    const ui::AttributedLabel& ghost() const { return *ghost_; }
    const ImageView& glass() const { return *glass_; }
    const ui::View& header() const { return *header_; }
    const ui::Separator& divider() const { return *divider_; }
    ui::ScrollView& scroll() { return *scroll_; }
    OmniboxListView& list() { return *list_; }
    const ui::AttributedLabel* footer() const { return footer_.get(); }
    const ui::Separator* footerRule() const { return footerRule_.get(); }
    /// The footer's key hints as one attributed text.
    static ui::AttributedText footerText(const OmniboxContext& context);

  private:
    void layoutParts();
    void render();
    void updateGhost();
    void move(int64_t delta);
    void complete();
    std::pair<ui::SharedImage, bool> image(const PaletteItem& item);
    ui::Font fieldFont() const { return {"DejaVu Sans", style_.fieldFontSize, 400}; }

    OmniboxStyle style_;
    const OmniboxContext& context_;
    std::shared_ptr<ui::TextField> field_;
    std::shared_ptr<ui::AttributedLabel> ghost_;
    std::shared_ptr<ImageView> glass_;
    std::shared_ptr<ui::View> header_;
    std::shared_ptr<ui::Separator> divider_;
    std::shared_ptr<ui::ScrollView> scroll_;
    std::shared_ptr<OmniboxListView> list_;
    std::shared_ptr<ui::AttributedLabel> footer_;
    std::shared_ptr<ui::Separator> footerRule_;
    std::vector<PaletteSection> sections_;
    std::vector<PaletteResult> results_;
    int64_t selected_ = 0;
    /// The user moved the highlight (keys or pointer) since the results were last ranked
    /// afresh; until then it follows the top row.
    bool selectionChosen_ = false;
    std::map<std::string, ui::SharedImage> symbols_;
    std::function<void()> removeIconListener_;
    std::optional<std::uint64_t> scrollObserver_;
    double contentHeight_ = 0;
    /// What the callbacks handed out hold: empty once the view is gone.
    std::shared_ptr<OmniboxView*> self_;
};

}  // namespace orvane
