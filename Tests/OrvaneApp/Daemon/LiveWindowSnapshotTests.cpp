/*
 * Feeds hand-built window-list rows to LiveWindowSnapshot::capture with 7 as the daemon's own
 * process id, and checks which windows survive. A row that passes the filters enters existing; if
 * it is also on screen, its frame enters onScreen.
 */
#include "Daemon/LiveWindowSnapshot.h"

#include <gtest/gtest.h>

#include "WindowList.h"

namespace orvane {
namespace {

using platform::PlistDict;
using platform::PlistValue;
namespace keys = platform::WindowList;

// The origin is fixed at 10, 20, so rows differ only in the fields a filter looks at and in size.
PlistValue row(int id, int pid, int layer, bool onScreen, double width, double height) {
    return PlistDict{{std::string(keys::number), id},
                     {std::string(keys::ownerPID), pid},
                     {std::string(keys::layer), layer},
                     {std::string(keys::isOnscreen), onScreen},
                     {std::string(keys::bounds),
                      PlistDict{{"X", 10.0}, {"Y", 20.0}, {"Width", width}, {"Height", height}}}};
}

TEST(LiveWindowSnapshotTest, KeepsOrdinaryWindowsOfOtherProgramsWithPositiveSizes) {
    const platform::PlistArray rows = {
        row(1, 100, 0, true, 300, 200),
        row(2, 100, 0, false, 300, 200),  // exists, not on screen
        row(3, 100, 0, true, -300, -200),
        row(4, 100, 3, true, 300, 200),             // a panel's layer
        row(5, 7, 0, true, 300, 200),               // our own
        PlistDict{{std::string(keys::number), 6}},  // not a window-list entry
    };
    const auto snapshot = LiveWindowSnapshot::capture(rows, 7);
    EXPECT_EQ(snapshot.existing, (std::set<uint32_t>{1, 2, 3}));
    ASSERT_EQ(snapshot.onScreen.size(), 2u);
    EXPECT_EQ(snapshot.onScreen.at(1), (Rect{10, 20, 300, 200}));
    // Row 3 was given -300 by -200: the size loses its sign while the origin stays at 10, 20.
    EXPECT_EQ(snapshot.onScreen.at(3), (Rect{10, 20, 300, 200}));
}

}  // namespace
}  // namespace orvane
