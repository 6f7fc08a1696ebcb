#include <cmath>

#include "TextSystem.h"

namespace orvane::ui {
namespace {

// Counts code points, so that "…" and accented letters are one character each.
std::size_t characters(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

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
        for (std::size_t i = 0; i < characters(shown); ++i)
            canvas.fillRect({rect.x + double(i) * w + w * 0.1, y, w * 0.8, h}, color);
    }

    std::string truncatedTail(std::string_view text, const Font& font, double width) override {
        const double w = advance_ * font.pointSize;
        const std::size_t n = characters(text);
        if (double(n) * w <= width) return std::string(text);
        const double fits = std::floor(width / w);
        if (fits < 1) return "";
        return prefix(text, static_cast<std::size_t>(fits) - 1) + "…";
    }

  private:
    double advance_;
};

}  // namespace

std::unique_ptr<TextSystem> makeFixedAdvanceTextSystem(double advance) {
    return std::make_unique<FixedAdvanceTextSystem>(advance);
}

}  // namespace orvane::ui
