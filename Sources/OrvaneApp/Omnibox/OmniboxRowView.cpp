/*
 * Draws one search result as a highlight, icon tile, icon, title, subtitle and hint, all laid out
 * by hand. Configuring compares the new content and size with what was last shown and stops if
 * they are equal. Otherwise it sets colours, picture and texts and finishes with the layout, which
 * needs the new text widths. The owner must therefore size the row before configuring it.
 */
#include "Omnibox/OmniboxRowView.h"

#include <cmath>
#include <set>

#include "Support/UnicodeText.h"

namespace orvane {

namespace {

/// The text with the characters (grapheme clusters) at `indices` in `matched`; indices past
/// the last character are ignored.
ui::AttributedText highlighted(const std::string& text, const std::vector<int64_t>& indices,
                               const ui::Font& plain, const ui::Color& plainColor,
                               const ui::Font& matched, const ui::Color& matchedColor) {
    ui::AttributedText out;
    // Without matches the whole text goes in as a single run, with no splitting into characters.
    if (indices.empty()) {
        out.append(text, plain, plainColor);
        return out;
    }
    // A set makes the order of the indices and any duplicates irrelevant.
    const std::set<int64_t> marked(indices.begin(), indices.end());
    int64_t at = 0;
    for (const std::string& character : UnicodeText::characters(text)) {
        // Indices count characters, not bytes: for "Café" with 0 and 3, the "C" and the whole "é"
        // are emphasised.
        const bool hit = marked.count(at++) > 0;
        out.append(character, hit ? matched : plain, hit ? matchedColor : plainColor);
    }
    return out;
}

/// Centred in a height: halves away from zero.
double centred(double height, double part) {
    // A part 15 high in a row of 40 starts at round(12.5) = 13, which keeps it on a whole
    // coordinate.
    return std::round((height - part) / 2);
}

}  // namespace

OmniboxRowView::OmniboxRowView(const OmniboxStyle& style, const OmniboxContext& context)
    : style_(style),
      context_(context),
      selection_(std::make_shared<ui::View>()),
      iconTile_(std::make_shared<ui::View>()),
      icon_(std::make_shared<ImageView>()),
      title_(std::make_shared<ui::AttributedLabel>(ui::ViewRect{}, context.text)),
      subtitle_(std::make_shared<ui::AttributedLabel>(ui::ViewRect{}, context.text)),
      hint_(std::make_shared<ui::AttributedLabel>(ui::ViewRect{}, context.text)) {
    setFlipped(true);
    setIgnoresHits(true);
    selection_->updateLayer([&](ui::Layer& l) { l.cornerRadius = style.selectionRadius; });
    iconTile_->updateLayer([](ui::Layer& l) { l.cornerRadius = 7; });
    icon_->setScalesUp(true);
    // The highlight goes in first and the tile before the icon, because the icon shares the tile's
    // frame and has to lie over it.
    for (const std::shared_ptr<ui::View>& part : std::initializer_list<std::shared_ptr<ui::View>>{
             selection_, iconTile_, icon_, title_, subtitle_, hint_})
        addSubview(part);
}

void OmniboxRowView::configure(const PaletteResult& result, ui::SharedImage image, bool isSymbol,
                               bool selected) {
    // Size is part of the comparison because the layout depends on it: the same result in a wider
    // row must be laid out again. The image is copied here, as it is still needed for the icon
    // below.
    Shown shown{result, image, isSymbol, selected, frame().width, frame().height};
    if (shown_ == shown) return;
    shown_ = std::move(shown);
    noteBuilt();
    const PaletteItem& item = result.item;
    const ui::Color accent = OmniboxStyle::accent(context_.theme);
    const ui::Color label = context_.color("labelColor");
    const ui::Color secondary = context_.color("secondaryLabelColor");
    const ui::Color white = ui::Color::white();

    isSymbol_ = isSymbol;
    icon_->setImage(std::move(image));
    icon_->setScalesUp(!isSymbol);
    selection_->updateLayer([&](ui::Layer& l) {
        l.backgroundColor = selected ? accent.withAlpha(0.92) : ui::Color::clear();
    });
    // Symbols are tinted white on the highlight, in the accent colour for workspaces and in the
    // secondary colour otherwise. Real pictures have the tint cleared, since a reused view may
    // still carry one from a symbol.
    if (isSymbol)
        icon_->setTint(selected                                    ? white
                       : item.kind == PaletteItem::Kind::workspace ? accent
                                                                   : secondary);
    else
        icon_->setTint(std::nullopt);
    iconTile_->updateLayer([&](ui::Layer& l) {
        l.backgroundColor =
            isSymbol ? context_.color("labelColor", selected ? 0 : 0.08) : ui::Color::clear();
    });

    const ui::Font titleFont{"DejaVu Sans", style_.titleFontSize, 500};
    const ui::Font titleBold{"DejaVu Sans", style_.titleFontSize, 700};
    // On the selected row matched characters turn white like the rest and stand out by weight
    // alone, as the highlight behind them already uses the accent colour.
    title_->setText(highlighted(item.title, result.titleIndices, titleFont,
                                selected ? white : label, titleBold, selected ? white : accent));
    const ui::Font subtitleFont{"DejaVu Sans", style_.subtitleFontSize, 400};
    const ui::Font subtitleBold{"DejaVu Sans", style_.subtitleFontSize, 700};
    subtitle_->setText(highlighted(item.subtitle, result.subtitleIndices, subtitleFont,
                                   selected ? white.withAlpha(0.78) : secondary, subtitleBold,
                                   selected ? white : accent));
    const std::string hintText = selected ? "\u21A9 " + item.hint : item.hint;
    hint_->setText(ui::AttributedText(hintText, {"DejaVu Sans", style_.hintFontSize, 500},
                                      selected ? white.withAlpha(0.9) : secondary));
    // Comes last because the hint and title widths are measured from the texts just set.
    layoutParts();
}

// Works inwards from both ends: the icon fixes the left edge, the hint the right one, the title
// takes its share of the room between and the subtitle gets what is left.
void OmniboxRowView::layoutParts() {
    const double w = frame().width, h = frame().height;
    const double inset = style_.listInset, leading = style_.leadingInset;
    // The highlight is inset by 1 at top and bottom, and its size stops at zero in a tiny row.
    selection_->setFrame({inset, 1, std::max(0.0, w - 2 * inset), std::max(0.0, h - 2)});
    const double tile = style_.iconTile;
    const ui::ViewRect tileFrame{leading, centred(h, tile), tile, tile};
    iconTile_->setFrame(tileFrame);
    icon_->setFrame(tileFrame);

    const double hintWidth = std::ceil(hint_->textWidth()) + 4;
    hint_->setFrame({w - leading - 2 - hintWidth, centred(h, 15), hintWidth, 15});
    // In a row 600 wide with a leading inset of 16, a tile of 28 and a hint of 40, the hint starts
    // at 542, so right is 530 and left is 56.
    const double right = hint_->frame().x - 12;
    const double left = tile + leading + 12;
    const double titleHeight = std::ceil(style_.titleFontSize * 1.3);
    // That leaves 474, of which the title may have 293.88. A title measuring 100 takes just 104,
    // and the subtitle starts 6 after it. If the hint leaves no room, the width becomes zero.
    const double titleWidth =
        std::max(0.0, std::min((right - left) * 0.62, std::ceil(title_->textWidth()) + 4));
    title_->setFrame({left, centred(h, titleHeight), titleWidth, titleHeight});
    const double subtitleX = title_->frame().maxX() + 6;
    const double subtitleHeight = std::ceil(style_.subtitleFontSize * 1.35);
    subtitle_->setFrame(
        {subtitleX, centred(h, subtitleHeight), std::max(right - subtitleX, 0.0), subtitleHeight});
}

}  // namespace orvane
