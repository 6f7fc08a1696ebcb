/*
 * Turns raw window-list rows into typed entries and leaves out rows it cannot fully read. Going
 * through a list hands one row at a time to the single-row reader, which takes its numbers through
 * two helpers that refuse missing, mistyped, out-of-range or non-finite values.
 */
#include "Windows/WindowListRows.h"

#include <cmath>
#include <limits>

#include "WindowList.h"

namespace orvane {

namespace {

template <class Int>
std::optional<Int> integerIn(const platform::PlistValue* value) {
    if (!value) return std::nullopt;
    auto i = value->integer();
    // Without this test the cast would wrap: 4294967297 would become window 1.
    if (!i || *i < std::numeric_limits<Int>::min() || *i > std::numeric_limits<Int>::max())
        return std::nullopt;
    return static_cast<Int>(*i);
}

// `dict` must not be null; the caller checks the bounds first.
std::optional<double> finite(const platform::PlistValue* dict, std::string_view key) {
    auto value = dict->find(key);
    if (!value) return std::nullopt;
    auto number = value->number();
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return number;
}

}  // namespace

std::optional<WindowListEntry> WindowListEntry::from(const platform::PlistValue& row) {
    namespace key = platform::WindowList;
    auto number = integerIn<uint32_t>(row.find(key::number));
    if (!number) return std::nullopt;
    auto pid = integerIn<int32_t>(row.find(key::ownerPID));
    if (!pid) return std::nullopt;
    // The layer must be readable, but its value is not kept.
    if (!integerIn<int32_t>(row.find(key::layer))) return std::nullopt;
    auto bounds = row.find(key::bounds);
    if (!bounds || !bounds->dict()) return std::nullopt;
    auto x = finite(bounds, "X"), y = finite(bounds, "Y");
    auto width = finite(bounds, "Width"), height = finite(bounds, "Height");
    if (!x || !y || !width || !height) return std::nullopt;
    Rect rect{*x, *y, *width, *height};
    // The origin moves before the sign flips: x 100 with width -30 becomes x 70 with width 30.
    if (rect.width < 0) rect.x += rect.width, rect.width = -rect.width;
    if (rect.height < 0) rect.y += rect.height, rect.height = -rect.height;
    return WindowListEntry{*number, *pid, rect};
}

std::vector<WindowListEntry> WindowListEntry::all(const platform::PlistArray& rows) {
    std::vector<WindowListEntry> entries;
    entries.reserve(rows.size());
    for (const auto& row : rows)
        if (auto entry = from(row)) entries.push_back(*entry);
    return entries;
}

}  // namespace orvane
