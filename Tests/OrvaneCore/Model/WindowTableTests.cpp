/*
 * Checks that a table of window records keyed by number behaves as a plain value, although copies
 * share their records until one side writes. One test follows a copy through writes, lookups and
 * an erase while watching the original and the record addresses. The others compare tables by
 * content and send one through JSON and back.
 */
#include <gtest/gtest.h>

#include "Codec/JSONCodec.h"
#include "Model/WindowTable.h"
#include "TestSupport/SampleStates.h"

namespace orvane {
namespace {

TEST(WindowTable, CopiesAreIndependentValues) {
    WindowTable table{{1, testing::sampleWindow(1, "U", "W")},
                      {2, testing::sampleWindow(2, "U", "W")}};
    WindowTable copy = table;
    EXPECT_EQ(copy, table);
    EXPECT_EQ(copy.record(1), table.record(1));  // shared until changed

    // Both writes go through non-const access, which must detach the touched record first;
    // otherwise table's own title would change too.
    copy.at(1).title = "Changed";
    copy[3] = testing::sampleWindow(3, "U", "W");
    EXPECT_EQ(table.at(1).title, "Window 1");
    EXPECT_NE(copy.record(1), table.record(1));
    EXPECT_EQ(copy.record(2), table.record(2));
    EXPECT_NE(copy, table);
    EXPECT_FALSE(table.contains(3));

    // A table that alone holds a record changes it in place.
    const WindowRecord* before = copy.record(1);
    copy.mutableRecord(1)->title = "Again";
    EXPECT_EQ(copy.record(1), before);

    std::vector<uint32_t> order;
    // A record stored under the wrong number pushes 0, so the comparison below checks ascending
    // order and key agreement together.
    for (const auto& [id, window] : copy) order.push_back(window.id == id ? id : 0);
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(copy.find(2)->second.title, "Window 2");
    EXPECT_EQ(copy.find(9), copy.end());
    EXPECT_EQ(copy.mutableRecord(9), nullptr);
    EXPECT_THROW(static_cast<void>(std::as_const(copy).at(9)), std::out_of_range);
    EXPECT_EQ(copy.erase(2), 1u);
    EXPECT_EQ(copy.size(), 2u);
}

TEST(WindowTable, EqualRecordsInDifferentTablesCompareEqual) {
    WindowTable a{{1, testing::sampleWindow(1, "U", "W")}};
    WindowTable b{{1, testing::sampleWindow(1, "U", "W")}};
    EXPECT_EQ(a, b);
    b.at(1).frame.x = 1;
    EXPECT_NE(a, b);
}

TEST(WindowTable, JSONIsAFlatArrayOfNumbersAndRecords) {
    WindowTable table{{7, testing::sampleWindow(7, "U", "W")}};
    auto text = encodeJSON(table, JSONStyle::compact());
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text->substr(0, 3), "[7,");
    auto back = decodeJSON<WindowTable>(*text);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, table);
    // A number without its record is refused, not read as an empty table.
    EXPECT_FALSE(decodeJSON<WindowTable>("[7]").ok());
}

}  // namespace
}  // namespace orvane
