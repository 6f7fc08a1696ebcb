/*
 * Measures, shortens, wraps and draws text with Pango on a cairo canvas. Single-line and wrapped
 * text each have a builder that turns text, font and limits into a shaped layout. Single-line
 * measuring and both drawing methods take their layouts from two bounded caches, while the other
 * queries build one and drop it. All layouts share one context with hinting off, set up in the
 * constructor, so sizes measured here match what is drawn later.
 */
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "TextSystem.h"

namespace orvane::ui {
namespace {

// Layouts are reference-counted GObjects, so the smart pointer gives up its reference instead of
// deleting.
struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// The caller owns the result and must free it. The absolute size avoids any conversion by screen
// resolution: 13 points become 13 * 1024 Pango units.
PangoFontDescription* description(const Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.family.c_str());
    // Points are the canvas's units: one point is one unit at scale 1.
    pango_font_description_set_absolute_size(d, font.pointSize * PANGO_SCALE);
    pango_font_description_set_weight(d, static_cast<PangoWeight>(font.weight));
    return d;
}

class PangoTextSystem final : public TextSystem {
  public:
    PangoTextSystem() {
        fontMap_ = pango_cairo_font_map_new();
        context_ = pango_font_map_create_context(fontMap_);
        // Measurements must not depend on a screen's hinting: the same numbers everywhere.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(context_, options);
        cairo_font_options_destroy(options);
    }
    ~PangoTextSystem() override {
        // Members are destroyed only after this body has run. Clearing the caches here releases
        // the layouts before the context and the font map they were made from.
        layouts_.clear();
        wrappedLayouts_.clear();
        g_object_unref(context_);
        g_object_unref(fontMap_);
    }

    TextSize measure(std::string_view text, const Font& font) override {
        // A width of -1 means unlimited, so this is the text's natural size. draw() passes only
        // positive widths and cannot hit the same cache entry.
        PangoLayout* layout = cached(text, font, -1);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        return {logical.width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE)};
    }

    void draw(Canvas& canvas, std::string_view text, const Font& font, const Color& color,
              const ViewRect& rect) override {
        if (rect.width <= 0) return;
        cairo_t* cr = canvas.cairo();
        // The context keeps an identity matrix: with hinting off, glyph positions do not
        // depend on the canvas's scale, so one shaped layout serves every scale.
        PangoLayout* layout = cached(text, font, rect.width);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        const double height = logical.height / double(PANGO_SCALE);
        cairo_save(cr);
        canvas.setColor(color);
        // Centres the text vertically: a layout 16 high in a rectangle of 22 starts 3 below its
        // top. Text taller than the rectangle sticks out equally above and below, as nothing clips
        // it here.
        cairo_move_to(cr, rect.x, rect.y + (rect.height - height) / 2);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
    }

    std::string truncatedTail(std::string_view text, const Font& font, double width) override {
        LayoutPtr layout = make(text, font, width);
        // Text that fits is returned as given, not rebuilt from runs. A negative width sets no
        // limit, so it also ends here.
        if (!pango_layout_is_ellipsized(layout.get())) return std::string(text);
        return shownText(layout.get(), pango_layout_get_line_readonly(layout.get(), 0));
    }

    std::vector<std::string> wrappedLines(std::string_view text, const Font& font,
                                          const TextWrapping& wrapping) override {
        std::vector<std::string> lines;
        if (text.empty()) return lines;
        LayoutPtr layout = makeWrapped(text, font, wrapping);
        // The lines belong to the layout and are only borrowed; shownText() copies their text, so
        // the results outlive it.
        for (GSList* l = pango_layout_get_lines_readonly(layout.get()); l; l = l->next) {
            std::string line = shownText(layout.get(), static_cast<PangoLayoutLine*>(l->data));
            // The space a line was broken at stays in its run but takes no room on screen.
            while (!line.empty() && (line.back() == ' ' || line.back() == '\n')) line.pop_back();
            lines.push_back(std::move(line));
        }
        return lines;
    }

    TextSize measureWrapped(std::string_view text, const Font& font,
                            const TextWrapping& wrapping) override {
        // Handled apart because Pango gives an empty layout the height of one line.
        if (text.empty()) return {};
        LayoutPtr layout = makeWrapped(text, font, wrapping);
        PangoRectangle logical;
        pango_layout_get_extents(layout.get(), nullptr, &logical);
        return {logical.width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE)};
    }

    void drawWrapped(Canvas& canvas, std::string_view text, const Font& font, const Color& color,
                     const ViewRect& rect, const TextWrapping& wrapping) override {
        if (text.empty() || wrapping.width <= 0) return;
        PangoLayout* layout = cachedWrapped(text, font, wrapping);
        cairo_t* cr = canvas.cairo();
        cairo_save(cr);
        canvas.setColor(color);
        // Starts at the rectangle's top left corner, without vertical centring. The rectangle's
        // size is not used: the width comes from `wrapping`, and a long block runs on below the
        // rectangle.
        cairo_move_to(cr, rect.x, rect.y);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
    }

  private:
    // Shaping is most of a text's cost and tab bars redraw the same titles: keep the
    // layouts of recent (text, font, width) triples.
    PangoLayout* cached(std::string_view text, const Font& font, double width) {
        // The key copies the text, since the view passed in may not outlive the call. The width
        // belongs to it because the ellipsis is part of the layout, so each new width makes a new
        // entry.
        Key key{std::string(text), font.family, font.pointSize, font.weight, width};
        auto it = layouts_.find(key);
        if (it != layouts_.end()) return it->second.get();
        // A full cache is emptied whole: the 513th distinct key leaves just its own entry. This
        // frees layouts returned earlier, so a returned pointer holds only until the next call
        // here. Clearing before the insertion keeps the new layout alive.
        if (layouts_.size() >= 512) layouts_.clear();
        return layouts_.emplace(std::move(key), make(text, font, width)).first->second.get();
    }

    // The same for wrapped blocks, which pages redraw whole after every change.
    PangoLayout* cachedWrapped(std::string_view text, const Font& font,
                               const TextWrapping& wrapping) {
        // Everything makeWrapped() builds into the layout must be in this key, or a block could be
        // drawn with another one's line limit or alignment.
        WrappedKey key{std::string(text),
                       font.family,
                       font.pointSize,
                       font.weight,
                       wrapping.width,
                       wrapping.lineLimit,
                       wrapping.alignment == TextAlignment::centred};
        auto it = wrappedLayouts_.find(key);
        if (it != wrappedLayouts_.end()) return it->second.get();
        if (wrappedLayouts_.size() >= 512) wrappedLayouts_.clear();
        return wrappedLayouts_.emplace(std::move(key), makeWrapped(text, font, wrapping))
            .first->second.get();
    }

    LayoutPtr make(std::string_view text, const Font& font, double width) {
        LayoutPtr layout(pango_layout_new(context_));
        PangoFontDescription* d = description(font);
        pango_layout_set_font_description(layout.get(), d);
        pango_font_description_free(d);
        // The length is passed because a string view need not end in a null byte.
        pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
        // Keeps line breaks in the text from starting a second line, so a title stays on one.
        pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
        if (width >= 0) {
            // Rounding down never allows more than the caller's width: 100.3 becomes 102707 units,
            // not 102708. A limit equal to a measured width can therefore fall a fraction short.
            pango_layout_set_width(layout.get(), static_cast<int>(std::floor(width * PANGO_SCALE)));
            pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
        }
        return layout;
    }

    LayoutPtr makeWrapped(std::string_view text, const Font& font, const TextWrapping& wrapping) {
        LayoutPtr layout(pango_layout_new(context_));
        PangoFontDescription* d = description(font);
        pango_layout_set_font_description(layout.get(), d);
        pango_font_description_free(d);
        pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
        // A negative width would tell Pango not to wrap at all, so it is raised to 0, the
        // narrowest limit.
        pango_layout_set_width(
            layout.get(),
            static_cast<int>(std::floor(std::max(wrapping.width, 0.0) * PANGO_SCALE)));
        // Breaks between words, and inside a word only when it does not fit on a line by itself.
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        // A limit of 0 or less leaves the number of lines open and shows the text in full.
        if (wrapping.lineLimit > 0) {
            // A negative height is a number of lines; the last one is ellipsized.
            pango_layout_set_height(layout.get(), -wrapping.lineLimit);
            pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
        }
        pango_layout_set_alignment(layout.get(), wrapping.alignment == TextAlignment::centred
                                                     ? PANGO_ALIGN_CENTER
                                                     : PANGO_ALIGN_LEFT);
        return layout;
    }

    /// The text a line shows: its runs, "…" for an ellipsis run.
    static std::string shownText(PangoLayout* layout, PangoLayoutLine* line) {
        std::string shown;
        const char* base = pango_layout_get_text(layout);
        // A null line gives an empty string.
        for (GSList* r = line ? line->runs : nullptr; r; r = r->next) {
            PangoItem* item = static_cast<PangoGlyphItem*>(r->data)->item;
            // An ellipsis run stands for the text it hides, so copying its range would bring the
            // hidden part back. "Settings" cut after four letters comes out as "Sett…".
            if (item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS)
                shown += "…";
            else
                shown.append(base + item->offset, static_cast<std::size_t>(item->length));
        }
        return shown;
    }

    using Key = std::tuple<std::string, std::string, double, int, double>;
    std::map<Key, LayoutPtr> layouts_;
    using WrappedKey = std::tuple<std::string, std::string, double, int, double, int, bool>;
    std::map<WrappedKey, LayoutPtr> wrappedLayouts_;
    PangoFontMap* fontMap_ = nullptr;
    PangoContext* context_ = nullptr;
};

}  // namespace

// The class is local to this source, so callers get it only through the interface. Each call makes
// a separate font map, context and pair of caches.
std::unique_ptr<TextSystem> makePangoTextSystem() {
    return std::make_unique<PangoTextSystem>();
}

}  // namespace orvane::ui
