/*
 * Pins down what the ranking relies on: the parallel lists an index builds from its items, and the
 * fixed order and raw values of the item kinds. Position i in titles, subtitles and keywords
 * belongs to item i. The last test sends items through PaletteRanking::sections to show how equal
 * ids behave.
 */
#include <gtest/gtest.h>

#include "Palette/PaletteIndex.h"
#include "Palette/PaletteRanking.h"

namespace orvane {
namespace {

using Kind = PaletteItem::Kind;

PaletteItem paletteApp(std::string id, std::string title, std::vector<std::string> keywords = {}) {
    return {std::move(id),
            Kind::app,
            std::move(title),
            "",
            std::move(keywords),
            "Open",
            PaletteItem::Icon::appBundle("/a"),
            {PaletteItem::Action::Pick{"/a"}}};
}

TEST(PaletteIndex, OneEntryPerItemAndKeywordInOrder) {
    PaletteIndex empty(std::vector<PaletteItem>{});
    EXPECT_TRUE(empty.items.empty() && empty.titles.empty() && empty.subtitles.empty() &&
                empty.keywords.empty());

    PaletteIndex index(
        {paletteApp("app:A", "Alpha"), paletteApp("app:B", "Beta", {"second", "two"})});
    ASSERT_EQ(index.subtitles.size(), 2u);
    // An empty subtitle still takes a place, and an item without keywords gets an empty inner
    // list, so position 1 stays Beta's in each list.
    EXPECT_EQ(index.subtitles[0], FuzzyText(""));
    EXPECT_TRUE(index.keywords[0].empty());
    EXPECT_EQ(index.keywords[1], (std::vector<FuzzyText>{FuzzyText("second"), FuzzyText("two")}));
    EXPECT_EQ(index.titles[1], FuzzyText("Beta"));
}

TEST(PaletteIndex, KindsAndSharedIds) {
    EXPECT_EQ(PaletteItem::allKinds,
              (std::array<Kind, 4>{Kind::workspace, Kind::window, Kind::app, Kind::command}));
    EXPECT_EQ(PaletteItem::kindFromRawValue(2), Kind::app);
    EXPECT_EQ(PaletteItem::kindFromRawValue(4), std::nullopt);
    EXPECT_EQ(PaletteItem::kindFromRawValue(-1), std::nullopt);
    EXPECT_EQ(PaletteItem::sectionTitle(Kind::window), "Windows");

    // Nothing removes duplicate ids: both apps named Mail share the boost of "app:Mail".
    auto sections =
        PaletteRanking::sections("mail",
                                 {paletteApp("app:Mail", "Mail"), paletteApp("app:Mail", "Mail"),
                                  paletteApp("app:Mailer", "Mailer")},
                                 {{"app:Mail", 7}});
    ASSERT_EQ(sections.size(), 2u);
    // 170 is 40 + 30 * 3 + 40 for the four letters, as in the ranking tests; 60 is added where the
    // query is the whole title, and 7 is the boost. Mailer has neither extra and comes last.
    EXPECT_EQ(sections[0].results[0].score, 170 + 60 + 7);
    EXPECT_EQ(sections[1].results[0].score, 170 + 60 + 7);
    EXPECT_EQ(sections[1].results[1].item.id, "app:Mailer");
}

}  // namespace
}  // namespace orvane
