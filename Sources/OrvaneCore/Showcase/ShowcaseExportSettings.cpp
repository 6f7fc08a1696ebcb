/*
 * Turns the text settings of the export into typed values and works out frame counts, pixel sizes
 * and names. Settings that do not parse fall back to a default, while a picture size that cannot
 * be drawn comes back as none.
 */
#include "Showcase/ShowcaseExportSettings.h"

#include <locale.h>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace orvane::showcase {

namespace {

/// The number a part reads as in the C locale when `strtod` consumes all of it.
std::optional<double> wholeNumber(const std::string& part) {
    // strtod skips leading blanks and would accept them, so they are refused first. An empty part
    // would also pass the end check below, as the number 0.
    if (part.empty() || std::isspace(static_cast<unsigned char>(part.front())) ||
        std::isspace(static_cast<unsigned char>(part.back())))
        return std::nullopt;
    // Created once and kept for the process; it holds the decimal point to "." whatever locale the
    // program runs in.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    const double value = strtod_l(part.c_str(), &end, c);
    if (end != part.c_str() + part.size()) return std::nullopt;
    return value;
}

}  // namespace

Size ShowcaseExportSettings::contentSize(std::optional<std::string_view> variable) {
    const std::string_view text = variable.value_or("");
    std::vector<double> numbers;
    std::size_t start = 0;
    // Ends because start moves past each separator: "640x400" yields 0 to 3, then 4 to 7, and
    // start = 8 stops the loop. Dropped parts do not count, so "640xx400" gives the same size.
    while (start <= text.size()) {
        std::size_t end = text.find('x', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start)
            if (auto n = wholeNumber(std::string(text.substr(start, end - start))))
                numbers.push_back(*n);
        start = end + 1;
    }
    if (numbers.size() != 2) return defaultSize;
    // strtod also reads "inf" and "nan", so these sides may not be finite; pixelSize refuses such
    // values.
    return {numbers[0], numbers[1]};
}

bool ShowcaseExportSettings::light(std::optional<std::string_view> variable) {
    // An absent variable compares unequal to any text, so it gives false without a separate test.
    return variable == "light";
}

bool ShowcaseExportSettings::gallery(std::optional<std::string_view> variable) {
    return variable == "1";
}

int ShowcaseExportSettings::frameCount(double duration) {
    return static_cast<int>(duration * framesPerSecond);
}

std::optional<ShowcaseExportSettings::PixelSize> ShowcaseExportSettings::pixelSize(Size content,
                                                                                   double scale) {
    auto side = [scale](double points) -> std::optional<int> {
        if (!std::isfinite(points) || !(points > 0) || !(scale > 0)) return std::nullopt;
        // The margin counts on both sides before scaling: 512 points at scale 2 give (512 + 32) *
        // 2 = 1088 pixels.
        const double pixels = std::round((points + 2 * margin) * scale);
        // Must come before the cast, since converting a double beyond the range of int is
        // undefined; an infinite scale is stopped here too.
        if (!(pixels <= maximumPixels)) return std::nullopt;
        return static_cast<int>(pixels);
    };
    const auto width = side(content.width), height = side(content.height);
    if (!width || !height) return std::nullopt;
    return PixelSize{*width, *height};
}

std::string ShowcaseExportSettings::sceneName(VoiceExample example) {
    if (example == VoiceExample::arrange) return "voice";
    return "voice-" + std::string(rawValue(example));
}

std::string ShowcaseExportSettings::frameFileName(int index) {
    char name[32];
    // Four digits are a minimum, so index 12345 keeps all five; the buffer holds the name for any
    // int.
    std::snprintf(name, sizeof name, "frame-%04d.png", index);
    return name;
}

}  // namespace orvane::showcase
