/*
 * Measures, wraps and draws text as if every code point were one cell wide, the advance times the
 * point size, and paints a filled box for each character instead of a glyph. Wrapping turns the
 * available width into a whole number of characters, splits the text at newlines, then fills lines
 * word by word. Measuring and drawing wrapped text both go through wrappedLines, so they agree on
 * the breaks, and drawing a single line first cuts it with truncatedTail. The advance is the only
 * state and stays as constructed.
 */
#include <algorithm>
#include <cmath>

#include "TextSystem.h"

namespace orvane::ui {
namespace {

// Counts code points, so that "…" and accented letters are one character each.
std::size_t characters(std::string_view text) {
    std::size_t n = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence and are not counted: "é" is two bytes
    // but one character. A combining mark still counts as a character of its own.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// Stops at the byte that would begin character count + 1, so a multi-byte character is never
// split. For "né!" and a count of 2 it stops at byte 3, after both bytes of "é". A text with fewer
// characters comes back whole.
std::string prefix(std::string_view text, std::size_t count) {
    std::size_t i = 0, seen = 0;
    while (i < text.size()) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == count) break;
            ++seen;
        }
        ++i;
    }
    return std::string(text.substr(0, i));
}

/// Greedy word wrap of one paragraph by character counts, at most `perLine` a line.
void wrapParagraph(std::string_view paragraph, std::size_t perLine,
                   std::vector<std::string>& lines) {
    // Remembered so that the end of the function can tell whether this paragraph has added a line
    // yet.
    const std::size_t first = lines.size();
    std::string line;
    std::size_t count = 0;
    auto flush = [&] {
        lines.push_back(line);
        line.clear();
        count = 0;
    };
    while (!paragraph.empty()) {
        const std::size_t space = paragraph.find(' ');
        std::string_view word = paragraph.substr(0, space);
        paragraph.remove_prefix(space == std::string_view::npos ? paragraph.size() : space + 1);
        // A word longer than a line is broken at its characters.
        while (characters(word) > perLine) {
            // The part-filled line goes out first to keep the words in order. With perLine 4,
            // "abcdefghij" then gives "abcd" and "efgh", and "ij" starts a line that later words
            // may join.
            if (count > 0) flush();
            lines.push_back(prefix(word, perLine));
            word.remove_prefix(lines.back().size());
        }
        // Leading, trailing and repeated spaces produce empty words; skipping them collapses each
        // run to a single joining space, or to none at a line's edge.
        if (word.empty()) continue;
        const std::size_t n = characters(word);
        // The 1 is the joining space: at 10 a line, "hello" and "world" need 5 + 1 + 5 = 11, so
        // "world" moves to the next line.
        if (count > 0 && count + 1 + n > perLine) flush();
        if (count > 0) {
            line += ' ';
            ++count;
        }
        line += word;
        count += n;
    }
    // A paragraph without words still yields one empty line, which keeps blank lines in the text
    // visible.
    if (count > 0 || lines.size() == first) flush();
}

/// The lines of `text` at most `perLine` characters wide; an empty text has none.
std::vector<std::string> wrap(std::string_view text, std::size_t perLine) {
    std::vector<std::string> lines;
    // wrapParagraph relies on perLine being at least 1: with 0 its loop over long words would take
    // empty prefixes and never end.
    if (perLine == 0 || text.empty()) return lines;
    for (;;) {
        const std::size_t end = text.find('\n');
        wrapParagraph(text.substr(0, end), perLine, lines);
        if (end == std::string_view::npos) return lines;
        // A newline at the very end leaves an empty last paragraph, so "a\n" wraps to "a" and an
        // empty line.
        text.remove_prefix(end + 1);
    }
}

class FixedAdvanceTextSystem final : public TextSystem {
  public:
    explicit FixedAdvanceTextSystem(double advance) : advance_(advance) {}

    TextSize measure(std::string_view text, const Font& font) override {
        return {double(characters(text)) * advance_ * font.pointSize, 1.2 * font.pointSize};
    }

    void draw(Canvas& canvas, std::string_view text, const Font& font, const Color& color,
              const ViewRect& rect) override {
        const std::string shown = truncatedTail(text, font, rect.width);
        const double w = advance_ * font.pointSize;
        const double h = font.pointSize;
        const double y = rect.y + (rect.height - h) / 2;
        // Each box leaves a tenth of its cell free on both sides. With an advance of 0.6 at size
        // 10, cells are 6 wide and boxes 4.8, which puts gaps of 1.2 between neighbours.
        for (std::size_t i = 0; i < characters(shown); ++i)
            canvas.fillRect({rect.x + double(i) * w + w * 0.1, y, w * 0.8, h}, color);
    }

    std::string truncatedTail(std::string_view text, const Font& font, double width) override {
        const double w = advance_ * font.pointSize;
        const std::size_t n = characters(text);
        if (double(n) * w <= width) return std::string(text);
        // One of the characters that fit is given up for the "…". With cells 6 wide and a width of
        // 33, 5 fit, so 4 characters and the "…" remain; when only 1 fits, the "…" stands alone.
        const double fits = std::floor(width / w);
        if (fits < 1) return "";
        return prefix(text, static_cast<std::size_t>(fits) - 1) + "…";
    }

    std::vector<std::string> wrappedLines(std::string_view text, const Font& font,
                                          const TextWrapping& wrapping) override {
        const double w = advance_ * font.pointSize;
        auto lines = wrap(text, static_cast<std::size_t>(std::floor(wrapping.width / w)));
        const auto limit = static_cast<std::size_t>(wrapping.lineLimit);
        // A limit of 0 means no limit.
        if (limit > 0 && lines.size() > limit) {
            lines.resize(limit);
            // The last shown line ends in "…", however much of it fits beside it.
            std::string& last = lines.back();
            const std::size_t room = static_cast<std::size_t>(std::floor(wrapping.width / w));
            // Text is dropped only when the line has no free cell for the "…": with room for 5,
            // "hello" becomes "hell…" while "hi" becomes "hi…".
            if (characters(last) + 1 > room) last = prefix(last, room > 0 ? room - 1 : 0);
            last += "…";
        }
        return lines;
    }

    TextSize measureWrapped(std::string_view text, const Font& font,
                            const TextWrapping& wrapping) override {
        TextSize size;
        for (const auto& line : wrappedLines(text, font, wrapping)) {
            // The width is that of the widest line, not the wrapping width, so short text reports
            // a narrower size.
            size.width = std::max(size.width, measure(line, font).width);
            size.height += 1.2 * font.pointSize;
        }
        return size;
    }

    void drawWrapped(Canvas& canvas, std::string_view text, const Font& font, const Color& color,
                     const ViewRect& rect, const TextWrapping& wrapping) override {
        const double lineHeight = 1.2 * font.pointSize;
        double y = rect.y;
        for (const auto& line : wrappedLines(text, font, wrapping)) {
            const double width = measure(line, font).width;
            const double x = wrapping.alignment == TextAlignment::centred
                                 ? rect.x + (wrapping.width - width) / 2
                                 : rect.x;
            draw(canvas, line, font, color, {x, y, width, lineHeight});
            y += lineHeight;
        }
    }

  private:
    double advance_;
};

}  // namespace

std::unique_ptr<TextSystem> makeFixedAdvanceTextSystem(double advance) {
    return std::make_unique<FixedAdvanceTextSystem>(advance);
}

}  // namespace orvane::ui
