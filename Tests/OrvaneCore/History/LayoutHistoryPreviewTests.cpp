/*
 * Checks how a saved desktop state is compared with the current one, turned into text and scaled
 * drawings, and guarded before a restore. States come from a builder: one state goes into a
 * diagram of a single workspace on a single display, while a pair goes into a preview whose rows
 * hold current, saved and restored columns. The drawing helpers then turn diagrams into titles,
 * tile lines and rectangles. The undo tests need a fixed order: archive an entry, make the
 * preview, then ask it to prepare the undo point, which succeeds only while desktop and entry
 * still match what the preview holds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "History/LayoutHistoryPreview.h"
#include "History/LayoutHistoryPreviewDrawing.h"
#include "TestSupport/StateBuilder.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using namespace orvane::testing;
using ::testing::ElementsAre;
using Drawing = LayoutHistoryPreviewDrawing;

// Keeps the order of the tiles, so comparing the result with ElementsAre checks the drawing order
// as well as which windows are present.
std::vector<uint32_t> tileIDs(const LayoutHistoryPreview::Diagram& diagram) {
    std::vector<uint32_t> ids;
    for (const auto& tile : diagram.tiles) ids.push_back(tile.id);
    return ids;
}

// Tile lines show the app name while the pins further down carry a bundle ID, so a window gets
// both together.
void named(WindowRecord& window, std::string app, std::string bundle) {
    window.appName = std::move(app);
    window.bundleID = std::move(bundle);
}

/// Notes in a tab group of three beside one Mail window on Main; one Terminal on Dev.
StateBuilder desktop() {
    StateBuilder builder;
    builder.display("D1")
        .display("D2")
        .workspace("W1", "Main")
        .workspace("W2", "Dev")
        .tree("W1", "D1", hsplit("S", 0.5, leaf("A", {4021, 4022, 4023}), leaf("B", {7})))
        .tree("W2", "D1", leaf("C", {30}));
    // Gives the three tabs of pane A their records; the trees above hold only IDs, and the app
    // name in a tile line comes from the record. D2 has neither tree nor windows, which makes it
    // the empty display in later rows.
    for (uint32_t id : {4021u, 4022u, 4023u})
        builder.window(id, "W1", "D1", [](WindowRecord& w) { named(w, "Notes", "com.notes"); });
    builder.window(7, "W1", "D1", [](WindowRecord& w) { named(w, "Mail", "com.mail"); });
    builder.window(30, "W2", "D1", [](WindowRecord& w) { named(w, "Terminal", "com.term"); });
    return builder;
}

TEST(LayoutHistoryPreviewDiagram, TabGroupsHiddenTabsAndTheirTexts) {
    OrvaneState state = desktop().build();
    auto diagram =
        LayoutHistoryPreview::Diagram::make(state, state.workspaces[0], state.displays[0]);
    EXPECT_EQ(diagram.name, "Main");
    EXPECT_TRUE(diagram.shown);
    EXPECT_EQ(diagram.bounds, state.displays[0].visibleFrame);
    // One tile stands for a whole tab group. The order is not that of the split: pane A with 4021
    // is its first leaf, yet 7 comes first.
    EXPECT_THAT(tileIDs(diagram), ElementsAre(7u, 4021u));
    EXPECT_THAT(diagram.tiles[1].tabs, ElementsAre(4021u, 4022u, 4023u));
    // A window alone in its pane still lists itself, so one entry in tabs means no tab group and
    // its line below has no tab count.
    EXPECT_THAT(diagram.tiles[0].tabs, ElementsAre(7u));
    // The group's tabs less the one on its tile: 4021, 4022, 4023 without 4021.
    EXPECT_THAT(diagram.hidden, ElementsAre(4022u, 4023u));

    EXPECT_EQ(Drawing::tileLine(diagram.tiles[1]), "#4021 Notes \u00B7 3 tabs");
    EXPECT_EQ(Drawing::tileLine(diagram.tiles[0]), "#7 Mail");
    EXPECT_EQ(Drawing::tileLabel(diagram.tiles[1]), "#4021");
    EXPECT_EQ(Drawing::hiddenLine(diagram), "Hidden: #4022, #4023");
    EXPECT_EQ(Drawing::diagramTitle(diagram), "Main \u00B7 shown");

    auto dev = LayoutHistoryPreview::Diagram::make(state, state.workspaces[1], state.displays[0]);
    EXPECT_FALSE(dev.shown);
    EXPECT_EQ(Drawing::diagramTitle(dev), "Dev");
    // With nothing hidden there is no line at all, rather than a "Hidden:" with nothing after it.
    EXPECT_EQ(Drawing::hiddenLine(dev), std::nullopt);

    // Built by hand to show that the count is the size of tabs, including the tile's own window: 5
    // and 6 give 2.
    LayoutHistoryPreview::Tile pair{5, "Notes", {}, {5, 6}};
    EXPECT_EQ(Drawing::tileLine(pair), "#5 Notes \u00B7 2 tabs");
}

// Window 1 is both the first leaf and the lower ID, so finding it after 9 shows that centring its
// pane moves it to the end.
TEST(LayoutHistoryPreviewDiagram, TheStagedWindowIsTheLastTile) {
    DisplayLayout layout = tiledLayout(hsplit("S", 0.5, leaf("A", {1}), leaf("B", {9})));
    layout.centeredPaneID = "A";
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("W1", "Main")
                            .layout("W1", "D1", layout)
                            .windows("W1", "D1", {1, 9})
                            .build();
    auto diagram =
        LayoutHistoryPreview::Diagram::make(state, state.workspaces[0], state.displays[0]);
    EXPECT_THAT(tileIDs(diagram), ElementsAre(9u, 1u));
}

TEST(LayoutHistoryPreviewDiagram, WithoutALayoutTheRecordedFramesOfDocumentsAreDrawn) {
    // Each extra window breaks one condition: 4 is minimized, 5 is in full screen, 6 is transient
    // and 8 is on the other display. Only 3 is left to draw.
    OrvaneState state =
        StateBuilder()
            .display("D1")
            .display("D2")
            .workspace("W1", "Main")
            .window(3, "W1", "D1")
            .window(4, "W1", "D1", [](WindowRecord& w) { w.setMinimized(true); })
            .window(5, "W1", "D1", [](WindowRecord& w) { w.setInUserFullScreen(true); })
            .window(6, "W1", "D1", [](WindowRecord& w) { w.kind = WindowKind::transient; })
            .window(8, "W1", "D2")
            .build();
    auto diagram =
        LayoutHistoryPreview::Diagram::make(state, state.workspaces[0], state.displays[0]);
    EXPECT_THAT(tileIDs(diagram), ElementsAre(3u));
    EXPECT_EQ(diagram.tiles[0].frame, state.windows.at(3).frame);
    EXPECT_THAT(diagram.tiles[0].tabs, ElementsAre(3u));

    OrvaneState empty = StateBuilder().display("D1").workspace("W1", "Main").build();
    EXPECT_TRUE(LayoutHistoryPreview::Diagram::make(empty, empty.workspaces[0], empty.displays[0])
                    .tiles.empty());
}

TEST(LayoutHistoryPreview, CountsMissingReusedOfflineAndPinnedWindows) {
    // Saved: the same two workspaces plus one only in the entry, on D1 and a display
    // that is gone now; two Photos windows since closed; 7 was another app's window.
    OrvaneState saved =
        desktop()
            .display(
                DisplayInfo{"D9", "Projector", {5000, 0, 800, 600}, {5000, 0, 800, 600}, false})
            .workspace("W9", "Old")
            .window(50, "W1", "D1", [](WindowRecord& w) { named(w, "Photos", "com.photos"); })
            .window(51, "W1", "D1", [](WindowRecord& w) { named(w, "Photos", "com.photos"); })
            .window(52, "W9", "D1", [](WindowRecord& w) { named(w, "Maps", "com.maps"); })
            .window(7, "W1", "D1", [](WindowRecord& w) { named(w, "Calendar", "com.cal"); })
            .window(30, "W1", "D1", [](WindowRecord& w) { named(w, "Terminal", "com.term"); })
            .build();
    // Now: Terminal is pinned to Dev, where it sits; restoring would take it to Main.
    OrvaneState current = desktop().display("D3").build();
    // The restore would move window 30 from W2 to W1. The second pin names W1, yet the conflict is
    // still expected below, so a later pin to the destination does not clear it.
    current.setAppWorkspacePins({AppWorkspacePin{"com.term", "Terminal", "W2"},
                                 AppWorkspacePin{"com.term", "Terminal", "W1"}});

    auto preview = LayoutHistoryPreview::make(current, saved);
    EXPECT_EQ(preview.current, current);
    EXPECT_EQ(preview.saved, saved);
    // W1 and W2 exist in both states; W9 is only in the saved one and does not count.
    EXPECT_EQ(preview.matchingWorkspaceCount, 2);
    // Windows 50 and 51. Window 52 is not open either, but it belongs to W9, which has no match
    // now, so it is left out.
    EXPECT_EQ(preview.missingCount, 2);
    EXPECT_THAT(preview.missingApps, ElementsAre("Photos"));
    EXPECT_THAT(preview.offlineDisplays, ElementsAre("Projector"));
    // Window 7 exists in both states under different apps, so its ID no longer means the saved
    // window.
    EXPECT_EQ(preview.reusedCount, 1);
    EXPECT_THAT(preview.pinConflicts, ElementsAre("Terminal"));
    // Saved documents of W1 and W2: 4021-4023, 7, 30, 50, 51; less two missing, one reused.
    EXPECT_EQ(preview.matchingWindowCount, 7 - 2 - 1);

    std::vector<std::string> rows;
    for (const auto& row : preview.rows) {
        // One letter for each filled column, in the order current, saved, restored: "c-r" is a
        // display that has a diagram now and after the restore but none in the entry. W9 gets no
        // row for Display 3, where the three columns would be empty.
        rows.push_back(row.workspaceID + "/" + row.displayName + " " + (row.current ? "c" : "-") +
                       (row.saved ? "s" : "-") + (row.restored ? "r" : "-"));
    }
    // D2 and D3 join D1 now; the projector only in the entry; W9 only in the entry.
    EXPECT_THAT(rows, ElementsAre("W1/Display 1 csr", "W1/Display 2 csr", "W1/Display 3 c-r",
                                  "W1/Projector -s-", "W2/Display 1 csr", "W2/Display 2 csr",
                                  "W2/Display 3 c-r", "W2/Projector -s-", "W9/Display 1 -s-",
                                  "W9/Display 2 -s-", "W9/Projector -s-"));
    EXPECT_EQ(Drawing::header(preview.rows[0]), "Workspace W1 \u00B7 Display 1");

    // A display connected only now: nothing saved there, an empty drawing after restore.
    const auto& onlyNow = preview.rows[2];
    // An absent diagram reads "Not present", while a diagram without tiles keeps its title and
    // leaves "Empty" to the drawing. The two cases must stay distinct.
    EXPECT_THAT(Drawing::columnLines(onlyNow.saved), ElementsAre("Not present"));
    EXPECT_THAT(Drawing::columnLines(onlyNow.restored), ElementsAre("Main \u00B7 shown"));
    EXPECT_EQ(Drawing::drawingPlaceholder(*onlyNow.restored), "Empty");
    EXPECT_THAT(Drawing::columnLines(preview.rows[0].current),
                ElementsAre("Main \u00B7 shown", "#7 Mail", "#4021 Notes \u00B7 3 tabs",
                            "Hidden: #4022, #4023"));
    EXPECT_EQ(Drawing::drawingPlaceholder(*preview.rows[0].current), std::nullopt);
}

// Uppercase letters have lower scalar values than lowercase ones, so "Zed" precedes "zed", and the
// two remain separate names. The count is of windows and stays 4 although one name repeats.
TEST(LayoutHistoryPreview, NamesAreSortedByScalarsWithoutRepeats) {
    OrvaneState saved = StateBuilder()
                            .display("D1")
                            .workspace("W1", "Main")
                            .window(1, "W1", "D1", [](WindowRecord& w) { w.appName = "zed"; })
                            .window(2, "W1", "D1", [](WindowRecord& w) { w.appName = "Zed"; })
                            .window(3, "W1", "D1", [](WindowRecord& w) { w.appName = "zed"; })
                            .window(4, "W1", "D1", [](WindowRecord& w) { w.appName = "Alpha"; })
                            .build();
    OrvaneState current = StateBuilder().display("D1").workspace("W1", "Main").build();
    auto preview = LayoutHistoryPreview::make(current, saved);
    EXPECT_EQ(preview.missingCount, 4);
    EXPECT_THAT(preview.missingApps, ElementsAre("Alpha", "Zed", "zed"));
}

// Starts each test with one archived entry in a temporary directory. Members are initialized in
// declaration order, before the constructor body runs, so the directory must come before the
// history that uses its path. The current state has window 99 in addition to the saved ones, which
// lets a test tell the two states apart after loading.
class PrepareUndo : public ::testing::Test {
  protected:
    PrepareUndo() { entry = *history.archive(saved, "before pause", moment); }
    TemporaryDirectory directory;
    LayoutHistory history{directory.path()};
    std::chrono::system_clock::time_point moment{std::chrono::seconds(1'800'000'000)};
    OrvaneState saved = desktop().build();
    OrvaneState current = desktop().window(99, "W1", "D2").build();
    std::string entry;
};

TEST_F(PrepareUndo, ArchivesTheUndoPointWhenNothingChanged) {
    auto preview = LayoutHistoryPreview::make(current, saved);
    // The undo point is stamped one second after the entry, so the two have a definite order and
    // the later one is expected at index 0.
    EXPECT_EQ(preview.prepareUndo(history, entry, current, moment + std::chrono::seconds(1)),
              std::nullopt);
    // An assertion that ends the test here, because the next lines read index 0.
    ASSERT_EQ(history.names().size(), 2u);
    EXPECT_THAT(history.names()[0], ::testing::EndsWith("-before-restore"));
    // The undo point holds the desktop as it was before the restore, not the entry about to be
    // restored.
    EXPECT_EQ(history.load(history.names()[0]), current);
}

TEST_F(PrepareUndo, RefusesWithoutWritingAnything) {
    auto preview = LayoutHistoryPreview::make(current, saved);
    OrvaneState changed = current;
    // A changed title alone is enough to refuse; no window has moved, opened or closed.
    changed.windows.at(99).title = "renamed";
    EXPECT_EQ(preview.prepareUndo(history, entry, changed), LayoutHistoryPreview::desktopChanged);
    EXPECT_EQ(preview.prepareUndo(history, "20000101-000000-000-missing", current),
              LayoutHistoryPreview::entryChanged);

    OrvaneState reusedSaved = saved;
    // Same ID and same app, but another process: this too counts as a reused ID.
    reusedSaved.windows.at(7).pid = 4;
    auto reused = LayoutHistoryPreview::make(current, reusedSaved);
    EXPECT_EQ(reused.reusedCount, 1);
    // The desktop passed in is the one previewed, so the reused ID causes the refusal. The entry
    // was archived without the changed pid, and the answer is still desktopChanged, so reuse is
    // decided before the entry is compared.
    EXPECT_EQ(reused.prepareUndo(history, entry, current), LayoutHistoryPreview::desktopChanged);

    // With no workspace ID in common the counts stay 0, even for windows that are not open,
    // because they cover matching workspaces only. The rows are still listed.
    OrvaneState elsewhere = StateBuilder().display("D1").workspace("X", "Other").build();
    auto unmatched = LayoutHistoryPreview::make(elsewhere, saved);
    EXPECT_EQ(unmatched.matchingWorkspaceCount, 0);
    EXPECT_EQ(unmatched.missingCount, 0);
    EXPECT_EQ(unmatched.matchingWindowCount, 0);
    EXPECT_FALSE(unmatched.rows.empty());
    EXPECT_EQ(unmatched.prepareUndo(history, entry, elsewhere),
              LayoutHistoryPreview::desktopChanged);
    // Only the fixture's own entry is there, so none of the refusals above left an undo point
    // behind.
    EXPECT_EQ(history.names().size(), 1u);
}

TEST_F(PrepareUndo, RefusesAnEntryPrunedOrChangedSinceThePreview) {
    auto preview = LayoutHistoryPreview::make(current, saved);
    std::filesystem::remove(history.directory() / (entry + ".json"));
    EXPECT_EQ(preview.prepareUndo(history, entry, current), LayoutHistoryPreview::entryChanged);

    OrvaneState other = saved;
    other.workspaces[0].name = "Renamed";
    // This entry exists and can be read, but its content differs from the saved state in the
    // preview, so existence alone is not enough.
    std::string replaced = *history.archive(other, "x", moment);
    EXPECT_EQ(preview.prepareUndo(history, replaced, current), LayoutHistoryPreview::entryChanged);
    // The one name left is the replacement; the first entry was removed above.
    EXPECT_EQ(history.names().size(), 1u);
}

TEST_F(PrepareUndo, AnUndoPointThatCannotBeWrittenStopsTheRestore) {
    // A value the archive's encoder refuses stands for a disk that takes no more.
    current.windows.at(99).frame.width = std::numeric_limits<double>::infinity();
    // Made after the width is changed, or the refusal would be desktopChanged instead. Infinity
    // equals itself, so the comparison of the desktop still passes; a NaN would fail it.
    auto preview = LayoutHistoryPreview::make(current, saved);
    EXPECT_EQ(preview.prepareUndo(history, entry, current), LayoutHistoryPreview::undoPointFailed);
    EXPECT_EQ(history.names().size(), 1u);
}

TEST(LayoutHistoryPreviewDrawing, FitsTheDisplayIntoTheColumn) {
    struct Case {
        Rect bounds;
        double width;
        Rect canvas;
    };
    // The smaller ratio of column to display sets the scale. For 3000 x 500 that is 300/3000 = 0.1
    // against 108/500 = 0.216, giving 300 x 50 at y (108 - 50) / 2 = 29. For 500 x 1000 it is
    // 0.108, giving 54 x 108 at x (300 - 54) / 2 = 123.
    const double h = Drawing::drawingHeight;
    const Case cases[] = {
        // Much wider than high: the column's width, centred vertically.
        {{0, 0, 3000, 500}, 300, {0, 29, 300, 50}},
        // Much higher than wide: the 108 points, centred horizontally.
        {{0, 25, 500, 1000}, 300, {123, 0, 54, 108}},
        // Zero sides count as 1 point; the drawing is at least 1 x 1.
        {{0, 0, 0, 0}, 300, {149.5, 53.5, 1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Drawing::canvas(c.bounds, c.width, h), c.canvas) << c.bounds.width;
    }
    EXPECT_DOUBLE_EQ(Drawing::scale({0, 0, 3000, 500}, 300, h), 0.1);
    // Both sides count as 1, so the ratios are 300 and 108, and the smaller wins.
    EXPECT_DOUBLE_EQ(Drawing::scale({0, 0, 0, 0}, 300, h), 108);
}

TEST(LayoutHistoryPreviewDrawing, PlacesTilesFromTheBoundsOriginAndCutsThemAtTheEdges) {
    const Rect bounds{1000, 25, 1000, 500};  // scale 0.2 in 200 x 108, canvas 200 x 100
    // The bounds' origin is subtracted before scaling: x (1500 - 1000) * 0.2 = 100 and y (275 -
    // 25) * 0.2 = 50.
    EXPECT_EQ(Drawing::tileRect({1500, 275, 500, 250}, bounds, 0.2), (Rect{100, 50, 100, 50}));
    EXPECT_EQ(Drawing::tileRect({1000, 25, 0, 0}, bounds, 0.2), (Rect{0, 0, 1, 1}));
    // Scaled, the tile spans x 160 to 240 and y -20 to 20; cutting it at 200 and at 0 leaves 40 x
    // 20. The result is relative to the 200 x 100 canvas, without its offset in the 108 high
    // column.
    EXPECT_EQ(Drawing::visibleTileRect({1800, -75, 400, 200}, bounds, 200, 108),
              (Rect{160, 0, 40, 20}));
    // Starts at x 400, past the canvas edge at 200, so there is no rectangle rather than an empty
    // one.
    EXPECT_EQ(Drawing::visibleTileRect({3000, 25, 100, 100}, bounds, 200, 108), std::nullopt);
}

}  // namespace
}  // namespace orvane
