/*
 * Turns one window-list row into a ListedWindow or drops it whole, checked by changing a complete
 * row one key at a time. Number, owner, layer and bounds have to be present with a usable type and
 * range, or the result is nullopt. The on-screen flag is the exception: absent or not a Boolean,
 * it reads as false and the row is kept.
 */
#include "Windows/ListedWindow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "WindowList.h"

namespace orvane {
namespace {

using platform::PlistDict;
using platform::PlistValue;
namespace keys = platform::WindowList;

PlistDict bounds(PlistValue x = 10, PlistValue y = 20.5, PlistValue width = 800,
                 PlistValue height = 600) {
    return PlistDict{{"X", x}, {"Y", y}, {"Width", width}, {"Height", height}};
}

// The keys are spelled out here while rowWith is given the constants, so its changes reach these
// entries only as long as the two agree. The window name has no counterpart in the expected
// values.
PlistDict row() {
    return PlistDict{{"kCGWindowNumber", 42},       {"kCGWindowOwnerPID", 501},
                     {"kCGWindowLayer", 0},         {"kCGWindowBounds", bounds()},
                     {"kCGWindowIsOnscreen", true}, {"kCGWindowName", "Notes"}};
}

// An empty value removes the key. Otherwise the entry is overwritten, which a plain insert would
// not do for a key already there.
PlistDict rowWith(std::string_view key, std::optional<PlistValue> value) {
    auto r = row();
    if (value)
        r.insert_or_assign(key, *value);
    else
        r.erase(key);
    return r;
}

TEST(ListedWindow, RowsAreReadOrDropped) {
    const ListedWindow complete{42, 501, 0, true, Rect{10, 20.5, 800, 600}};
    auto offScreen = complete;
    offScreen.isOnScreen = false;
    auto raised = complete;
    raised.layer = -20;
    auto reals = complete;
    reals.id = 7;

    struct Case {
        const char* name;
        PlistDict row;
        std::optional<ListedWindow> expected;
    };
    // A whole real such as 7.0 is taken as 7, while 7.5 is not rounded. 1 << 32 is 4294967296, one
    // more than 32 bits can hold, and drops the row instead of wrapping to 0.
    const std::vector<Case> cases = {
        {"complete", row(), complete},
        {"no on-screen flag", rowWith(keys::isOnscreen, std::nullopt), offScreen},
        {"on-screen flag not a Boolean", rowWith(keys::isOnscreen, 1), offScreen},
        {"negative layer", rowWith(keys::layer, -20), raised},
        {"number as a whole real", rowWith(keys::number, 7.0), reals},
        {"number with a fraction", rowWith(keys::number, 7.5), std::nullopt},
        {"negative number", rowWith(keys::number, -1), std::nullopt},
        {"number beyond 32 bits", rowWith(keys::number, std::int64_t{1} << 32), std::nullopt},
        {"no number", rowWith(keys::number, std::nullopt), std::nullopt},
        {"owner a text", rowWith(keys::ownerPID, "501"), std::nullopt},
        {"no layer", rowWith(keys::layer, std::nullopt), std::nullopt},
        {"no bounds", rowWith(keys::bounds, std::nullopt), std::nullopt},
        {"bounds without a height",
         rowWith(keys::bounds, PlistDict{{"X", 1}, {"Y", 1}, {"Width", 1}}), std::nullopt},
        {"bounds with a text", rowWith(keys::bounds, bounds("10")), std::nullopt},
        {"bounds not finite", rowWith(keys::bounds, bounds(10, std::nan(""))), std::nullopt},
        {"bounds not a dictionary", rowWith(keys::bounds, platform::PlistArray{1, 2, 3, 4}),
         std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ListedWindow::fromRow(c.row), c.expected) << c.name;
    EXPECT_EQ(ListedWindow::fromRow(PlistValue("not a row")), std::nullopt);
}

}  // namespace
}  // namespace orvane
