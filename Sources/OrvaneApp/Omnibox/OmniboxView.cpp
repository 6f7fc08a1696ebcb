/*
 * Builds the search control and turns typing, keys and pointer moves into rankings, selections and
 * choices. New text goes through reload, which ranks it, flattens the sections into results_ and
 * settles the selection; render then fills the list, asks the owner for a height, places the parts
 * and renews the ghost. Hover, click and the arrow keys work on an index into the flat results_,
 * so its order must match the row numbers the list reports. The callbacks handed out reach the
 * view through self_, which the destructor drops first.
 */
#include "Omnibox/OmniboxView.h"

#include <algorithm>
#include <cmath>

#include "Palette/PaletteRanking.h"
#include "ViewWindowContent.h"

namespace orvane {

namespace {

constexpr double footerHeight = 34;

// Merges several lambdas into one callable for std::visit, which needs a lambda for each icon kind
// or the code does not compile.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

OmniboxView::OmniboxView(const OmniboxStyle& style, const OmniboxContext& context)
    : View({0, 0, 400, style.fieldHeight}),
      style_(style),
      context_(context),
      field_(std::make_shared<ui::TextField>(ui::ViewRect{}, context.text)),
      ghost_(std::make_shared<ui::AttributedLabel>(ui::ViewRect{}, context.text)),
      glass_(std::make_shared<ImageView>()),
      header_(std::make_shared<ui::View>()),
      divider_(std::make_shared<ui::Separator>(ui::ViewRect{}, context.color("separatorColor"))),
      scroll_(std::make_shared<ui::ScrollView>()),
      list_(std::make_shared<OmniboxListView>(style, context)),
      self_(std::make_shared<OmniboxView*>(this)) {
    // Callbacks lock this before each use. The lock keeps just the boxed pointer alive, not the
    // view itself.
    std::weak_ptr<OmniboxView*> weak = self_;

    // Must stay the same sum as in layoutParts, so the image fills its frame exactly: 17 + 5 = 22
    // points for the palette.
    const double glassCanvas = std::round(style.glassPointSize + 5);
    glass_->setImage(
        context.symbols.image("magnifyingglass", style.glassPointSize, 500, glassCanvas));
    glass_->setTint(context.color("secondaryLabelColor"));
    header_->addSubview(glass_);

    field_->setFont(fieldFont());
    field_->setTextColor(context.color("labelColor"));
    field_->setSelectionColor(OmniboxStyle::accent(context.theme).withAlpha(0.3));
    field_->setPasteboard(context.pasteboard);
    field_->setOnTextChange([weak] {
        // No query is passed, so the text just typed stays in the field and is ranked as it
        // stands.
        if (auto self = weak.lock()) (*self)->reload(std::nullopt, false);
    });
    field_->setCommandHook([weak](const std::string& selector) {
        auto self = weak.lock();
        return self && (*self)->doCommand(selector);
    });
    header_->addSubview(ghost_);
    header_->addSubview(field_);
    addSubview(header_);
    addSubview(divider_);

    list_->onHover = [weak](int64_t row) {
        auto self = weak.lock();
        // Hovering over the row already highlighted does not count as a choice, so a highlight
        // still on the top row goes on following the top row.
        if (!self || row == (*self)->selected_) return;
        (*self)->selected_ = row;
        (*self)->selectionChosen_ = true;
        (*self)->list_->select(row);
    };
    list_->onClick = [weak](int64_t row) {
        auto self = weak.lock();
        if (!self) return;
        OmniboxView& view = **self;
        // The row comes from the list, so it is checked against the current results before it is
        // used as an index.
        if (row >= 0 && row < static_cast<int64_t>(view.results_.size()) && view.onChoose)
            view.onChoose(view.results_[static_cast<std::size_t>(row)].item);
    };
    scroll_->setDocumentView(list_);
    scroll_->hasVerticalScroller = true;
    scroll_->hasHorizontalScroller = false;
    scroll_->verticalElasticity = true;
    scroll_->horizontalElasticity = false;
    // Each scroll step tiles the list again for the new position and feeds the trace. The token is
    // kept because the destructor needs it to remove the observer.
    scrollObserver_ = scroll_->contentView().addBoundsObserver([weak] {
        auto self = weak.lock();
        if (!self) return;
        OmniboxView& view = **self;
        view.list_->tile();
        if (view.context_.scrollTrace)
            view.context_.scrollTrace->note(view.scroll_->contentView().origin().y);
    });
    addSubview(scroll_);

    if (style.showsFooter) {
        footer_ = std::make_shared<ui::AttributedLabel>(ui::ViewRect{}, context.text);
        footer_->setText(footerText(context));
        footerRule_ =
            std::make_shared<ui::Separator>(ui::ViewRect{}, context.color("separatorColor"));
        addSubview(footer_);
        addSubview(footerRule_);
    }
    layoutParts();

    // Icons missing from the cache arrive later, drawn on another queue; this listener then has
    // the list fetch its images again.
    if (context.icons)
        removeIconListener_ = context.icons->listenerRemoval(context.icons->addListener([weak] {
            if (auto self = weak.lock()) (*self)->list_->refreshImages();
        }));
}

OmniboxView::~OmniboxView() {
    // Expires the weak pointers in the callbacks before the members they use go away. The listener
    // and the observer are unhooked after that.
    self_.reset();
    if (removeIconListener_) removeIconListener_();
    if (scrollObserver_) scroll_->contentView().removeBoundsObserver(*scrollObserver_);
}

ui::AttributedText OmniboxView::footerText(const OmniboxContext& context) {
    ui::AttributedText text;
    const ui::Font key{"DejaVu Sans", 11, 600}, label{"DejaVu Sans", 11, 400};
    const ui::Color keyColor = context.color("secondaryLabelColor");
    const ui::Color labelColor = context.color("secondaryLabelColor", 0.75);
    for (const auto& [k, l] : {std::pair{"\u2191\u2193", "Select"}, std::pair{"\u21E5", "Complete"},
                               std::pair{"\u21A9", "Open"}, std::pair{"esc", "Close"}}) {
        text.append(std::string(k) + " ", key, keyColor);
        text.append(std::string(l) + "      ", label, labelColor);
    }
    return text;
}

// Places the parts from the current frame, the list taking what is left. At a height of 400 the
// palette look puts the header at y 342, the divider at 341 and the list from 34 up to 341, which
// is 307 points.
void OmniboxView::layoutParts() {
    const double w = frame().width, h = frame().height, fh = style_.fieldHeight;
    header_->setFrame({0, h - fh, w, fh});
    const double g = std::round(style_.glassPointSize + 5);
    glass_->setFrame({style_.leadingInset + 4, std::round((fh - g) * 0.5), g, g});
    // For the palette look the glass spans 20 to 42, so the text starts at 52; its height is 21 *
    // 1.35 = 28.35, rounded up to 29.
    const double tx = glass_->frame().maxX() + 10;
    const double th = std::ceil(style_.fieldFontSize * 1.35);
    const double ty = std::round((fh - th) * 0.5);
    const ui::ViewRect text{tx, ty, std::max(0.0, w - tx - style_.leadingInset), th};
    // Ghost and field share one rectangle, so that the completion lines up with the end of the
    // typed text.
    ghost_->setFrame(text);
    field_->setFrame(text);
    divider_->setFrame({0, h - fh - 1, w, 1});
    divider_->setHidden(results_.empty());
    const double fo = style_.showsFooter ? footerHeight : 0;
    // With no results the wanted height leaves out the divider's point, so this sum comes to -1
    // and has to be clamped.
    scroll_->setFrame({0, fo, w, std::max(0.0, h - fh - 1 - fo)});
    if (footer_) {
        footer_->setFrame({20, 10, std::max(0.0, w - 40), 15});
        footerRule_->setFrame({0, fo - 1, w, 1});
    }
}

// Ranks the field's text and rebuilds sections_ and results_ together. The selection goes to the
// top row unless the caller asks to keep it and the user had chosen one.
void OmniboxView::reload(std::optional<std::string> query, bool keepingSelection) {
    if (query) field_->setText(*query);
    // Only a highlight the user chose is kept; one that was left on the top row stays there.
    std::optional<std::string> remembered;
    // The id is noted before results_ is cleared, because the same item may rank at another index
    // afterwards.
    if (keepingSelection && selectionChosen_ && selected_ >= 0 &&
        selected_ < static_cast<int64_t>(results_.size()))
        remembered = results_[static_cast<std::size_t>(selected_)].item.id;
    selectionChosen_ = false;
    sections_ = rank ? rank(field_->text()) : std::vector<PaletteSection>{};
    results_.clear();
    for (const auto& section : sections_)
        results_.insert(results_.end(), section.results.begin(), section.results.end());
    // Stays 0 even when there are no results, so selected_ must be checked against the size of
    // results_ before it is used as an index.
    selected_ = 0;
    if (remembered) {
        // A chosen item that moved from row 3 to row 1 gives selected_ 1. If it is gone, the top
        // row is selected and no longer counts as the user's choice.
        auto it = std::find_if(results_.begin(), results_.end(),
                               [&](const PaletteResult& r) { return r.item.id == *remembered; });
        if (it != results_.end()) {
            selected_ = it - results_.begin();
            selectionChosen_ = true;
        }
    }
    render();
}

void OmniboxView::render() {
    std::weak_ptr<OmniboxView*> weak = self_;
    const double listHeight =
        list_->show(sections_, frame().width, selected_, [weak](const PaletteItem& item) {
            auto self = weak.lock();
            return self ? (*self)->image(item) : std::pair<ui::SharedImage, bool>{nullptr, false};
        });
    scroll_->contentView().scrollTo({0, 0});
    const double fh = style_.fieldHeight;
    // The extra 1 is the divider. In the palette look a list of 500 points gives 58 + 360 + 1 + 34
    // = 453, and no results give 58 + 34 = 92.
    contentHeight_ = fh + (results_.empty() ? 0 : std::min(listHeight, maxListHeight) + 1) +
                     (style_.showsFooter ? footerHeight : 0);
    // The owner may call setFrameSize from inside this callback, so the frame can differ
    // afterwards; the layout below therefore reads it again. Comparing with the real frame, not
    // the last wish, asks again whenever the owner gave another height.
    if (contentHeight_ != frame().height && onHeightChange) onHeightChange(contentHeight_);
    layoutParts();
    list_->tile();
    updateGhost();
}

void OmniboxView::setFrameSize(double width, double height) {
    // Compared before setFrame overwrites the old width. A change of height alone, as
    // onHeightChange can cause in the middle of render, must not show the list again.
    const bool widthChanged = width != frame().width;
    setFrame({frame().x, frame().y, width, height});
    if (widthChanged && !sections_.empty()) {
        std::weak_ptr<OmniboxView*> weak = self_;
        // The returned height is ignored here, so a resize does not ask the owner for another one.
        list_->show(sections_, width, selected_, [weak](const PaletteItem& item) {
            auto self = weak.lock();
            return self ? (*self)->image(item) : std::pair<ui::SharedImage, bool>{nullptr, false};
        });
    }
    layoutParts();
}

void OmniboxView::updateGhost() {
    const auto completion = PaletteRanking::completion(
        field_->text(), results_.empty() ? nullptr : &results_.front().item);
    if (!completion) {
        ghost_->setText({});
        return;
    }
    // The typed text is drawn in a clear colour as a spacer, in the field's own font, so that the
    // visible completion starts just where the typing ends.
    ui::AttributedText text(field_->text(), fieldFont(), ui::Color::clear());
    text.append(*completion, fieldFont(), context_.color("secondaryLabelColor", 0.55));
    ghost_->setText(std::move(text));
}

bool OmniboxView::doCommand(const std::string& selector) {
    if (selector == "moveDown:") {
        move(+1);
        return true;
    }
    if (selector == "moveUp:") {
        move(-1);
        return true;
    }
    if (selector == "insertTab:") {
        complete();
        return true;
    }
    if (selector == "moveRight:") {
        // Right completes only with the caret at the end and a ghost showing; otherwise the field
        // moves the caret itself.
        if (field_->selection().location != field_->length()) return false;
        if (ghost_->text().empty()) return false;
        complete();
        return true;
    }
    // Return is consumed even when there is nothing to choose, so the field never acts on it.
    if (selector == "insertNewline:") {
        if (selected_ >= 0 && selected_ < static_cast<int64_t>(results_.size()) && onChoose)
            onChoose(results_[static_cast<std::size_t>(selected_)].item);
        return true;
    }
    if (selector == "cancelOperation:") {
        if (!field_->text().empty())
            reload(std::string(), false);
        else if (onCancel)
            onCancel();
        return true;
    }
    return false;
}

void OmniboxView::move(int64_t delta) {
    const auto n = static_cast<int64_t>(results_.size());
    if (n == 0) return;
    // Adding n before the second remainder keeps the index positive: with 5 rows, up from row 0
    // gives (-1 + 5) % 5 = 4.
    selected_ = ((selected_ + delta) % n + n) % n;
    selectionChosen_ = true;
    list_->select(selected_);
    const auto& frames = list_->rowFrames();
    if (selected_ < static_cast<int64_t>(frames.size())) {
        ui::ViewRect rect = frames[static_cast<std::size_t>(selected_)];
        // The row's frame grows by the inset on both sides, so the row does not stop flush with
        // the edge: 40 points become 52 in the palette look.
        rect.y -= style_.listInset;
        rect.height += 2 * style_.listInset;
        scroll_->contentView().scrollToVisible(rect);
    }
}

void OmniboxView::complete() {
    // Takes the top result's title, whichever row is selected. When the text already equals it,
    // returning here keeps the user's selection, which a reload would reset.
    if (results_.empty() || field_->text() == results_.front().item.title) return;
    reload(results_.front().item.title, false);
}

void OmniboxView::focus() {
    if (auto* window = windowContent()) window->makeFirstResponder(field_.get());
    field_->setSelection({field_->length(), 0});
}

// Finds a row's image; the flag is true just for symbols. A null app icon may only mean that it is
// not drawn yet, and the icon listener brings the row back here later.
std::pair<ui::SharedImage, bool> OmniboxView::image(const PaletteItem& item) {
    return std::visit(
        Overloaded{
            [&](const PaletteItem::Icon::AppBundle& app) -> std::pair<ui::SharedImage, bool> {
                return {context_.icons ? context_.icons->icon(app.path) : nullptr, false};
            },
            [&](const PaletteItem::Icon::RunningApp& app) -> std::pair<ui::SharedImage, bool> {
                // The process may have ended since the ranking or may have no bundle path; the row
                // then gets no image.
                if (!context_.icons || !context_.workspace) return {nullptr, false};
                const auto running = context_.workspace->runningApplication(app.pid);
                if (!running || !running->bundlePath) return {nullptr, false};
                return {context_.icons->icon(*running->bundlePath), false};
            },
            [&](const PaletteItem::Icon::Symbol& symbol) -> std::pair<ui::SharedImage, bool> {
                if (auto it = symbols_.find(symbol.name); it != symbols_.end())
                    return {it->second, true};
                auto made = context_.symbols.image(symbol.name, style_.symbolPointSize, 600,
                                                   style_.iconTile);
                // Symbols are kept for the life of the view. A failed one is not stored, so the
                // next request tries it again.
                if (made) symbols_.emplace(symbol.name, made);
                return {made, true};
            }},
        item.icon.value);
}

}  // namespace orvane
