/*
 * Turns window-list rows into typed records, reading each field by key and checking it before
 * conversion. A row with a missing or unusable number, owner, layer or bounds is rejected whole.
 */
#include "Windows/ListedWindow.h"

#include <cmath>
#include <limits>

#include "WindowList.h"

namespace orvane {

namespace {

using platform::PlistValue;

template <class Int>
std::optional<Int> integer(const PlistValue* value) {
    if (!value) return std::nullopt;
    if (auto i = value->integer()) {
        // Checked before narrowing: for a 32-bit layer, 3000000000 is refused rather than wrapped
        // to a negative number.
        if (*i < std::numeric_limits<Int>::min() || *i > std::numeric_limits<Int>::max())
            return std::nullopt;
        return static_cast<Int>(*i);
    }
    if (auto r = value->real()) {
        // A real counts only when it is whole: 25.0 gives 25, while 25.5 is refused rather than
        // cut.
        if (!std::isfinite(*r) || std::trunc(*r) != *r) return std::nullopt;
        // Converting a real outside the target's range is undefined in C++, so the range is tested
        // first.
        if (*r < static_cast<double>(std::numeric_limits<Int>::min()) ||
            *r > static_cast<double>(std::numeric_limits<Int>::max()))
            return std::nullopt;
        return static_cast<Int>(*r);
    }
    return std::nullopt;
}

std::optional<double> finite(const PlistValue* value) {
    if (!value) return std::nullopt;
    auto n = value->number();
    if (!n || !std::isfinite(*n)) return std::nullopt;
    return n;
}

}  // namespace

// Negative sizes pass through unchanged; a caller that measures areas has to normalise them.
std::optional<Rect> ListedWindow::rectangle(const PlistValue& bounds) {
    auto x = finite(bounds.find("X"));
    auto y = finite(bounds.find("Y"));
    auto width = finite(bounds.find("Width"));
    auto height = finite(bounds.find("Height"));
    if (!x || !y || !width || !height) return std::nullopt;
    return Rect{*x, *y, *width, *height};
}

std::optional<ListedWindow> ListedWindow::fromRow(const PlistValue& row) {
    namespace keys = platform::WindowList;
    auto id = integer<platform::WindowNumber>(row.find(keys::number));
    if (!id) return std::nullopt;
    auto pid = integer<platform::Pid>(row.find(keys::ownerPID));
    if (!pid) return std::nullopt;
    auto layer = integer<std::int32_t>(row.find(keys::layer));
    if (!layer) return std::nullopt;
    const auto* boundsValue = row.find(keys::bounds);
    auto bounds = boundsValue ? rectangle(*boundsValue) : std::nullopt;
    if (!bounds) return std::nullopt;
    const auto* onScreen = row.find(keys::isOnscreen);
    // A missing or non-boolean flag counts as off screen and does not reject the row.
    const bool* flag = onScreen ? onScreen->boolean() : nullptr;
    return ListedWindow{*id, *pid, *layer, flag && *flag, *bounds};
}

}  // namespace orvane
