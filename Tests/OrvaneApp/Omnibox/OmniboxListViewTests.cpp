// The search control's result list: the one-pass layout, views only near the visible area,
// recycling while scrolling, selection repaints, highlights on whole characters and the
// pointer's row.

#include "Omnibox/OmniboxListView.h"

#include <gtest/gtest.h>

#include "ClipView.h"
#include "OrvaneApp/Omnibox/OmniboxFixture.h"

namespace orvane {
namespace {

using testing::OmniboxFixture;

struct OmniboxList : ::testing::Test, OmniboxFixture {
    // Answers with no picture, so the layouts checked here do not depend on icons being looked up.
    OmniboxListView::ImageFunction image = [](const PaletteItem&) {
        return std::pair<ui::SharedImage, bool>{nullptr, true};
    };
    /// The list as the omnibox holds it: the document of a clip view of that height.
    std::shared_ptr<OmniboxListView> inViewport(double height) {
        // The clip view is stored in the fixture, not in a local, because tests go on scrolling it
        // after this returns. Its width is 660, the width those tests also pass to show().
        auto list = std::make_shared<OmniboxListView>(OmniboxStyle::palette(), context);
        clip = std::make_shared<ui::ClipView>(ui::ViewRect{0, 0, 660, height});
        clip->setDocumentView(list);
        return list;
    }
    // Null until inViewport() is called; tests that build a list directly have no clip view.
    std::shared_ptr<ui::ClipView> clip;
};

TEST_F(OmniboxList, LaysOutEveryEntryInOnePass) {
    for (const auto& [style, height] :
         {std::pair{OmniboxStyle::palette(), 12.0}, std::pair{OmniboxStyle::appPicker(), 8.0}}) {
        OmniboxListView empty(style, context);
        EXPECT_EQ(empty.show({}, 400, 0, image), height);
        EXPECT_TRUE(empty.rowsInUse().empty());
        EXPECT_TRUE(empty.headersInUse().empty());
    }
    OmniboxListView list(OmniboxStyle::palette(), context);
    // Top inset 6, header 26 and one row of 40 end at 72; the second header and three rows end at
    // 72 + 26 + 120 = 218, and the bottom inset makes 224.
    EXPECT_EQ(list.show(sections({1, 3}), 400, 0, image), 224);
    std::vector<double> headerYs, rowYs;
    for (const auto& [at, header] : list.headersInUse()) headerYs.push_back(header->frame().y);
    for (const auto& frame : list.rowFrames()) rowYs.push_back(frame.y);
    EXPECT_EQ(headerYs, (std::vector<double>{6, 72}));
    EXPECT_EQ(rowYs, (std::vector<double>{32, 98, 138, 178}));
    // Rows are numbered across sections and headers take no number, so 3 is the last row of the
    // second section.
    EXPECT_EQ(list.rowsInUse().at(3)->frame(), (ui::ViewRect{0, 178, 400, 40}));
}

TEST_F(OmniboxList, MakesViewsOnlyNearTheViewportAndReusesThem) {
    auto list = inViewport(400);
    list->show(sections({500}), 660, 0, image);
    EXPECT_EQ(list->headersInUse().size(), 1u);
    // The first row starts at 32, so rows 0 to 9 begin within the 400 points; three more below
    // them are overscan, which makes 13.
    ASSERT_EQ(list->rowsInUse().size(), 13u);
    EXPECT_EQ(list->rowsInUse().rbegin()->first, 12);

    // Moves one row height at a time and tiles after each step, down and back up, so views leave
    // at one end as others are needed at the other.
    auto sweep = [&] {
        for (double y = 0; y <= 8000; y += 40) {
            clip->scrollTo({0, y});
            list->tile();
        }
        for (double y = 8000; y >= 0; y -= 40) {
            clip->scrollTo({0, y});
            list->tile();
        }
    };
    sweep();
    const int warm = list->viewsMade();
    // One header, three rows of overscan on either side and up to 11 visible rows: 10 fill the
    // height, and one more fits when both edges cut through a row.
    EXPECT_LE(warm, 1 + 3 + 10 + 3 + 1) << "a screenful and the overscan";
    sweep();
    EXPECT_EQ(list->viewsMade(), warm);
    EXPECT_EQ(list->rowsInUse().size(), 13u);
}

TEST_F(OmniboxList, SelectionRepaintsOnlyTheRowsThatChange) {
    auto list = inViewport(400);
    list->show(sections({500}), 660, 2, image);
    auto builds = [&] {
        std::map<int64_t, int> out;
        for (const auto& [row, view] : list->rowsInUse()) out[row] = view->buildCount();
        return out;
    };
    const auto before = builds();
    list->select(2);
    // Row 2 was already selected by show(), so selecting it again must rebuild nothing.
    EXPECT_EQ(builds(), before);

    list->select(400);  // far below the viewport
    auto after = builds();
    // Only the row losing the selection is built once more. Row 400 has no view to repaint, and
    // at() would throw if the selection had brought a new row into use.
    for (const auto& [row, count] : after) EXPECT_EQ(count, before.at(row) + (row == 2)) << row;
    EXPECT_EQ(list->selected(), 400);
    EXPECT_EQ(list->rowsInUse().at(2)->selection().layer().backgroundColor, ui::Color::clear());
}

TEST_F(OmniboxList, HighlightsWholeCharactersAndMarksTheSelectedHint) {
    OmniboxRowView row(OmniboxStyle::palette(), context);
    row.setFrame({0, 0, 660, 40});
    PaletteResult result = OmniboxFixture::row(item("a\U0001F44De\u0301x", ""));
    // The title has four characters, though the emoji takes several bytes and the accented e is
    // two code points. Indices count characters: 1 and 2 are neighbours and merge into one bold
    // run, and 9 is ignored.
    result.titleIndices = {1, 2, 9};  // the emoji, the accented e, and past the end
    row.configure(result, nullptr, true, false);
    const auto& runs = row.title().text().runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "a");
    EXPECT_EQ(runs[1].text, "\U0001F44De\u0301");
    EXPECT_EQ(runs[1].font.weight, 700);
    EXPECT_EQ(runs[1].color, OmniboxStyle::accent(theme));
    EXPECT_EQ(runs[2].text, "x");
    EXPECT_EQ(row.hint().text().string(), "");

    row.configure(result, nullptr, true, true);
    EXPECT_EQ(row.hint().text().string(), "\u21A9 ");
    EXPECT_EQ(row.title().text().runs()[1].color, ui::Color::white());
}

TEST_F(OmniboxList, RowLayoutKeepsTheTitleWithin62PercentOfTheRoom) {
    // 7 points a character at 14 points, 5.5 at the 11-point hint.
    OmniboxRowView row(OmniboxStyle::palette(), context);
    row.setFrame({0, 0, 400, 40});
    row.configure(OmniboxFixture::row(item(std::string(80, 'w'), "Open")), nullptr, false, false);
    // The hint is 22 + 4 = 26 wide and starts at 356. The title's room runs from 54 to 344, so it
    // gets 290 × 0.62 = 179.8 points, although its 80 characters would need 560.
    const double hintWidth = std::ceil(4 * 5.5) + 4;
    EXPECT_EQ(row.hint().frame(), (ui::ViewRect{400 - 16 - 2 - hintWidth, 13, hintWidth, 15}));
    const double right = row.hint().frame().x - 12, left = 26 + 16 + 12;
    EXPECT_EQ(row.title().frame(), (ui::ViewRect{left, 11, (right - left) * 0.62, 19}));
    EXPECT_EQ(row.subtitle().frame().x, row.title().frame().maxX() + 6);
    EXPECT_EQ(row.iconTile().frame(), (ui::ViewRect{16, 7, 26, 26}));
    EXPECT_EQ(row.selection().frame(), (ui::ViewRect{6, 1, 388, 38}));
}

TEST_F(OmniboxList, ThePointerFindsRowsNotHeaders) {
    OmniboxListView list(OmniboxStyle::palette(), context);
    list.show(sections({1, 3}), 400, 0, image);
    std::vector<int64_t> clicked, hovered;
    list.onClick = [&](int64_t row) { clicked.push_back(row); };
    list.onHover = [&](int64_t row) { hovered.push_back(row); };
    // The values sit on either side of each edge: row 0 covers 32 up to but not including 72, the
    // second header lies between 72 and 98, and 220 falls in the bottom inset after row 3 ends at
    // 218.
    struct Case {
        double y;
        std::optional<int64_t> row;
    } cases[] = {{3, std::nullopt}, {10, std::nullopt}, {32, 0},
                 {71.9, 0},         {80, std::nullopt}, {98, 1},
                 {217, 3},          {220, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(list.rowAt({100, c.y}), c.row) << c.y;

    // A press on a header is reported as not handled and, as the single click recorded below
    // shows, calls nothing.
    EXPECT_FALSE(list.mouse({ui::MouseEvent::Kind::down, {100, 80}}));
    list.mouse({ui::MouseEvent::Kind::moved, {100, 140}});
    list.mouse({ui::MouseEvent::Kind::down, {100, 140}});
    EXPECT_EQ(clicked, std::vector<int64_t>{2});
    EXPECT_EQ(hovered, std::vector<int64_t>{2});
}

}  // namespace
}  // namespace orvane
