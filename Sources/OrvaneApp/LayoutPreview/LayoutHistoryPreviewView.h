#pragma once

#include <memory>
#include <vector>

#include "Declarative/DeclarativeHost.h"
#include "History/LayoutHistoryPreview.h"
#include "ScrollView.h"
#include "View.h"

namespace orvane::ui {

/// The before/after diagrams of a layout-history preview, shown in the confirmation alert:
/// per workspace and display a header and three columns ("Current", "Saved", "After
/// restore"), each with the workspace's name, a scaled drawing of its windows and a line per
/// window. The rows scroll vertically and are built only as they come into view, so a long
/// preview costs only what shows. Read-only: no actions and no state beyond the scrolling.
/// Every rectangle and text comes from `LayoutHistoryPreviewDrawing`.
///
/// The services must outlive the view. Main thread only.
class LayoutHistoryPreviewView final : public View {
  public:
    LayoutHistoryPreviewView(std::vector<LayoutHistoryPreview::Row> rows,
                             DeclarativeHost::Services services, ViewRect frame);

    /// How many rows have been built so far.
    std::size_t builtRows() const { return hosts_.size(); }
    ScrollView& scrollView() { return *scroll_; }
    /// The host of a built row, for tests; null when it is not built.
    DeclarativeHost* rowHost(std::size_t index) const {
        return index < hosts_.size() ? hosts_[index].get() : nullptr;
    }

  private:
    class Document;
    /// Builds rows until the built ones reach the bottom of what shows.
    void buildVisibleRows();

    std::vector<LayoutHistoryPreview::Row> rows_;
    DeclarativeHost::Services services_;
    std::shared_ptr<ScrollView> scroll_;
    std::shared_ptr<View> document_;
    std::vector<std::unique_ptr<DeclarativeHost>> hosts_;
    double builtBottom_ = 0;
};

}  // namespace orvane::ui
