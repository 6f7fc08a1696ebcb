/*
 * Runs one table of tile layouts through OverviewNavigation::selection and compares the window
 * number it returns. Each row gives the tiles, the current selection and a direction, and any of
 * the three may be missing. The layouts are built so that a wrong tie-break or a wrong sense of
 * direction changes the answer.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Overview/OverviewNavigation.h"

namespace orvane {
namespace {

using Direction = OverviewNavigation::Direction;

// Tiles are squares unless the rectangle is changed afterwards, and y grows downwards: in the
// square layout, down from tile 2 at y 0 reaches tile 4 at y 200.
OverviewTile tile(uint32_t id, double x, double y, double size = 100) {
    return OverviewTile{id, 0, Rect{x, y, size, size}};
}

TEST(OverviewNavigation, ArrowsPickTheNearestTileThatWayLevelOnesFirst) {
    // 1 2
    // 3 4
    const std::vector<OverviewTile> square{tile(1, 0, 0), tile(2, 200, 0), tile(3, 0, 200),
                                           tile(4, 200, 200)};
    // From 10: 11 is far closer but wholly above; 12 is level with it.
    const std::vector<OverviewTile> levelWins{tile(10, 0, 200), tile(11, 150, 0),
                                              tile(12, 600, 200)};
    // From 20: 22 and 21 are as far away and both overlap it; 22 comes first.
    const std::vector<OverviewTile> tie{tile(20, 0, 0), tile(22, 200, -10), tile(21, 200, 10)};
    // Two tiles of window 1 and a top-left tie between 5 and 3.
    const std::vector<OverviewTile> sameNumbers{tile(1, 0, 0), tile(1, 200, 0)};
    // 5 is listed before 3 at the same corner, so taking the first tile found would give the wrong
    // answer.
    const std::vector<OverviewTile> stacked{tile(5, 0, 0), tile(3, 0, 0), tile(6, 200, 0)};
    // An empty moving stands for Return, an empty from for no selection, and an empty expected for
    // no tile to select.
    struct Case {
        const char* name;
        std::vector<OverviewTile> tiles;
        std::optional<uint32_t> from;
        std::optional<Direction> moving;
        std::optional<uint32_t> expected;
    };
    const std::vector<Case> cases{
        {"no tiles", {}, 1, std::nullopt, std::nullopt},
        {"no tiles with a direction", {}, 1, Direction::right, std::nullopt},
        {"return activates the selection", square, 4, std::nullopt, 4},
        {"nothing selected is the top-left tile", square, std::nullopt, std::nullopt, 1},
        {"a selection not shown is the top-left tile", square, 99, std::nullopt, 1},
        {"and moves from there", square, 99, Direction::right, 2},
        {"right", square, 1, Direction::right, 2},
        {"down", square, 2, Direction::down, 4},
        {"left", square, 4, Direction::left, 3},
        {"up", square, 3, Direction::up, 1},
        {"right on the right-most tile stays", square, 2, Direction::right, 2},
        {"up on the top row stays", square, 1, Direction::up, 1},
        {"level beats closer", levelWins, 10, Direction::right, 12},
        {"tie goes to the smaller window number", tie, 20, Direction::right, 21},
        {"the same window is no candidate", sameNumbers, 1, Direction::right, 1},
        {"top-left tie goes to the smaller window number", stacked, std::nullopt, std::nullopt, 3},
    };
    for (const Case& c : cases) {
        // Adds the row's name to a failure, since the bare numbers would not tell which row broke.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OverviewNavigation::selection(c.tiles, c.from, c.moving), c.expected);
    }
}

}  // namespace
}  // namespace orvane
