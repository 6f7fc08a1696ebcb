/*
 * Lays out section headers and result rows as plain frames, then backs only those near the visible
 * area with views. Showing new content rebuilds the entries and frames, marks a refresh and tiles;
 * tiling returns unneeded views to the pools before drawing on them. Rows are filled through one
 * configure step that reads the current results, selection and image function. Pointer events are
 * answered here by searching the row frames, so hits do not depend on which views exist.
 */
#include "Omnibox/OmniboxListView.h"

#include <algorithm>
#include <set>

namespace orvane {

namespace {

bool intersects(const ui::ViewRect& a, const ui::ViewRect& b) {
    // The comparisons are strict, so rectangles that merely share an edge do not intersect.
    return a.x < b.maxX() && b.x < a.maxX() && a.y < b.maxY() && b.y < a.maxY();
}

}  // namespace

OmniboxListView::OmniboxListView(const OmniboxStyle& style, const OmniboxContext& context)
    : style_(style), context_(context) {
    setFlipped(true);
    setDrawsNothingItself(true);
}

double OmniboxListView::show(const std::vector<PaletteSection>& sections, double width,
                             int64_t selected, ImageFunction image) {
    image_ = std::move(image);
    selected_ = selected;
    results_.clear();
    entries_.clear();
    rowFrames_.clear();
    // With an inset of 8, headers of 24 and rows of 40, a section of two rows has its header at 8
    // and rows at 32 and 72, and the list is 112 + 8 = 120 high.
    double y = style_.listInset;
    int64_t row = 0;
    for (const auto& section : sections) {
        entries_.push_back({true, section.title, 0, {0, y, width, style_.headerHeight}});
        y += style_.headerHeight;
        for (const auto& result : section.results) {
            results_.push_back(result);
            const ui::ViewRect frame{0, y, width, style_.rowHeight};
            // The row number runs on across sections and matches the position in both results_ and
            // rowFrames_; the three must be filled together.
            entries_.push_back({false, {}, row++, frame});
            rowFrames_.push_back(frame);
            y += style_.rowHeight;
        }
    }
    const double height = style_.listInset + y;
    // The frame has to be set before tiling, which reads the visible rectangle.
    setFrame({frame().x, frame().y, width, height});
    // The views in use stay where they are wanted again, so a row showing what it showed
    // before is not redrawn.
    refresh_ = true;
    tile();
    return height;
}

void OmniboxListView::tile() {
    ui::ViewRect area = visibleRect();
    // Three row heights are added above and three below, hence six in the height.
    area.y -= 3 * style_.rowHeight;
    area.height += 6 * style_.rowHeight;
    trackingAreas() = {ui::TrackingArea{visibleRect(), true, {}}};

    // Entries are sorted top to bottom: only those from the first one reaching the area on.
    auto first = std::partition_point(entries_.begin(), entries_.end(),
                                      [&](const Entry& e) { return e.frame.maxY() <= area.y; });
    std::set<int64_t> wantedRows;
    std::set<std::size_t> wantedHeaders;
    // Stops at the first entry that starts below the area, so the cost follows what is near the
    // screen and not the length of the list.
    for (auto it = first; it != entries_.end() && it->frame.y < area.maxY(); ++it) {
        if (!intersects(it->frame, area)) continue;
        if (it->isHeader)
            wantedHeaders.insert(static_cast<std::size_t>(it - entries_.begin()));
        else
            wantedRows.insert(it->row);
    }
    // Views are released before others are requested, so a row scrolled off one edge can serve at
    // the other in the same pass.
    for (auto it = rowsInUse_.begin(); it != rowsInUse_.end();) {
        if (wantedRows.count(it->first)) {
            ++it;
            continue;
        }
        // Pooled views stay subviews and are only hidden; reuse needs no second addSubview.
        it->second->setHidden(true);
        freeRows_.push_back(it->second);
        it = rowsInUse_.erase(it);
    }
    for (auto it = headersInUse_.begin(); it != headersInUse_.end();) {
        if (wantedHeaders.count(it->first)) {
            ++it;
            continue;
        }
        it->second->setHidden(true);
        freeHeaders_.push_back(it->second);
        it = headersInUse_.erase(it);
    }
    // The flag is taken and cleared once, so plain scrolling afterwards leaves the kept views
    // untouched.
    const bool refresh = refresh_;
    refresh_ = false;
    for (std::size_t at : wantedHeaders) {
        if (auto kept = headersInUse_.find(at); kept != headersInUse_.end()) {
            if (refresh) kept->second->show(entries_[at].title, entries_[at].frame);
            continue;
        }
        std::shared_ptr<OmniboxHeaderView> view;
        if (!freeHeaders_.empty()) {
            view = std::move(freeHeaders_.back());
            freeHeaders_.pop_back();
        } else {
            view = std::make_shared<OmniboxHeaderView>(style_, context_);
            ++viewsMade_;
            addSubview(view);
        }
        view->show(entries_[at].title, entries_[at].frame);
        view->setHidden(false);
        headersInUse_.emplace(at, std::move(view));
    }
    for (int64_t row : wantedRows) {
        if (auto kept = rowsInUse_.find(row); kept != rowsInUse_.end()) {
            if (!refresh) continue;
            // The size goes in before configuring, because the row view compares its size when
            // deciding whether anything changed, and lays itself out from it.
            kept->second->setFrame(rowFrames_[static_cast<std::size_t>(row)]);
            configure(row, *kept->second);
            continue;
        }
        std::shared_ptr<OmniboxRowView> view;
        if (!freeRows_.empty()) {
            view = std::move(freeRows_.back());
            freeRows_.pop_back();
        } else {
            view = std::make_shared<OmniboxRowView>(style_, context_);
            ++viewsMade_;
            addSubview(view);
        }
        view->setFrame(rowFrames_[static_cast<std::size_t>(row)]);
        configure(row, *view);
        view->setHidden(false);
        rowsInUse_.emplace(row, std::move(view));
    }
}

void OmniboxListView::configure(int64_t row, OmniboxRowView& view) {
    // Without an image function, or with an index outside the results, the view is left as it was.
    if (!image_ || row < 0 || row >= static_cast<int64_t>(results_.size())) return;
    const PaletteResult& result = results_[static_cast<std::size_t>(row)];
    auto [picture, isSymbol] = image_(result.item);
    view.configure(result, std::move(picture), isSymbol, row == selected_);
}

void OmniboxListView::select(int64_t row) {
    if (row == selected_) return;
    const int64_t old = selected_;
    // Must be set before the views are configured, since the highlight comes from comparing with
    // this value. A row without a view needs nothing now; it picks up the highlight when tiling
    // configures it.
    selected_ = row;
    for (int64_t changed : {old, row})
        if (auto it = rowsInUse_.find(changed); it != rowsInUse_.end())
            configure(changed, *it->second);
}

void OmniboxListView::refreshImages() {
    // Only rows in use are asked again; others request their picture when they are next
    // configured.
    for (auto& [row, view] : rowsInUse_)
        if (!view->icon().image()) configure(row, *view);
}

std::optional<int64_t> OmniboxListView::rowAt(ui::ViewPoint p) const {
    // Finds the first row whose bottom lies below the point. With rows at 32–72 and 72–112, a y of
    // 72 finds the second. A y of 20, over the header, finds the first row, but the contains check
    // rejects it.
    auto it = std::upper_bound(rowFrames_.begin(), rowFrames_.end(), p.y,
                               [](double y, const ui::ViewRect& f) { return y < f.maxY(); });
    if (it == rowFrames_.end() || !it->contains(p.x, p.y)) return std::nullopt;
    return static_cast<int64_t>(it - rowFrames_.begin());
}

bool OmniboxListView::mouse(const ui::MouseEvent& event) {
    using Kind = ui::MouseEvent::Kind;
    if (event.kind != Kind::moved && event.kind != Kind::down) return false;
    // Over a header or inset the event is reported as unhandled; over a row it counts as handled
    // even if no callback is set.
    const auto row = rowAt(event.location);
    if (!row) return false;
    if (event.kind == Kind::moved && onHover) onHover(*row);
    if (event.kind == Kind::down && onClick) onClick(*row);
    return true;
}

}  // namespace orvane
