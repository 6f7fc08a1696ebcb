// The layout history's diagrams as the confirmation alert shows them: rows built as they
// scroll into view, the three columns and the drawings' pixels.

#include <gtest/gtest.h>

#include "LayoutPreview/LayoutHistoryPreviewView.h"
#include "Sim/ManualRuntime.h"

namespace orvane::ui {
namespace {

using Row = LayoutHistoryPreview::Row;
using Diagram = LayoutHistoryPreview::Diagram;

Diagram diagram(std::vector<LayoutHistoryPreview::Tile> tiles, Rect bounds = {0, 0, 1600, 900}) {
    Diagram d;
    d.name = "Main";
    d.shown = true;
    d.bounds = bounds;
    d.tiles = std::move(tiles);
    return d;
}

Row row(std::optional<Diagram> current, std::optional<Diagram> saved = std::nullopt) {
    Row r;
    r.workspaceID = "1";
    r.displayName = "Built-in";
    r.current = std::move(current);
    r.saved = saved ? saved : diagram({{7, "Notes", {0, 0, 800, 900}, {7}}});
    r.restored = r.saved;
    return r;
}

struct PreviewView : ::testing::Test {
    platform::ManualRuntime runtime;
    Theme theme;
    std::unique_ptr<TextSystem> text = makeFixedAdvanceTextSystem();

    std::shared_ptr<LayoutHistoryPreviewView> make(std::vector<Row> rows,
                                                   ViewRect frame = {0, 0, 660, 390}) {
        return std::make_shared<LayoutHistoryPreviewView>(
            std::move(rows), DeclarativeHost::Services{runtime, theme, *text, nullptr}, frame);
    }
};

TEST_F(PreviewView, OnlyTheRowsInViewAreBuiltAndScrollingBuildsTheRest) {
    auto view = make({});
    EXPECT_EQ(view->builtRows(), 0u);

    std::vector<Row> rows(20, row(diagram({{1, "Mail", {0, 0, 1600, 900}, {1}}})));
    view = make(rows);
    const std::size_t first = view->builtRows();
    EXPECT_GE(first, 1u);
    EXPECT_LT(first, 5u);
    ClipView& clip = view->scrollView().contentView();
    for (int step = 0; step < 100 && view->builtRows() < rows.size(); ++step)
        clip.scrollTo({0, clip.origin().y + 200});
    EXPECT_EQ(view->builtRows(), rows.size());
    // Once all are built the document is exactly as tall as they are.
    const View* last = view->rowHost(rows.size() - 1)->view().get();
    EXPECT_EQ(view->scrollView().documentView()->frame().height, last->frame().maxY());

    // A zero-sized view still builds its first row without failing.
    EXPECT_EQ(make(rows, {0, 0, 0, 0})->builtRows(), 1u);
}

TEST_F(PreviewView, AMissingDiagramSaysNotPresentAndTheOthersDraw) {
    auto view = make({row(std::nullopt)});
    DeclarativeHost* host = view->rowHost(0);
    ASSERT_TRUE(host);
    ASSERT_TRUE(host->find("notPresent"));
    EXPECT_EQ(host->find("notPresent")->text, "Not present");
    EXPECT_FALSE(host->find("drawing.Current"));
    ASSERT_TRUE(host->find("drawing.Saved"));
    EXPECT_EQ(host->find("drawing.Saved")->frame.height, 108);
}

TEST_F(PreviewView, TheDrawingTintsItsAreaAndFillsTilesWithTheAccentCutAtTheEdge) {
    // Current: no tiles. Saved: one tile over the left half, one running past the right edge.
    const Diagram tiled =
        diagram({{7, "Notes", {0, 0, 800, 900}, {7}}, {8, "Mail", {1200, 0, 1600, 900}, {8}}});
    auto view = make({row(diagram({}), tiled)});
    DeclarativeHost* host = view->rowHost(0);
    ASSERT_TRUE(host);
    const Bitmap picture = host->render(1);
    const ViewRect empty = host->find("drawing.Current")->frame;
    const ViewRect saved = host->find("drawing.Saved")->frame;
    // 1600 × 900 in a column's width: as wide as the column, centred in the 108 points.
    const Pixel tint = picture.pixel(int(empty.x + empty.width / 2), int(empty.y + 10));
    EXPECT_GT(tint.alpha, 0);
    const Pixel tile =
        picture.pixel(int(saved.x + saved.width / 8), int(saved.y + saved.height / 2));
    EXPECT_GT(tile.blue, tile.red) << "the accent is blue";
    EXPECT_GT(tile.alpha, tint.alpha);
    // Nothing is drawn past the drawing's right edge, though the tile runs past it.
    const Pixel past = picture.pixel(int(saved.maxX() + 3), int(saved.y + saved.height / 2));
    EXPECT_EQ(past.alpha, 0);
}

}  // namespace
}  // namespace orvane::ui
