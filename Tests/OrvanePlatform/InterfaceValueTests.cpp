/*
 * Checks small value types: a subscription that runs its end handler once, and property-list
 * values and dictionaries. The handler follows the object through moves, so ownership decides when
 * it runs. Dictionaries iterate in the byte order of their keys and compare by content, with
 * integers and reals kept apart.
 */
#include "Subscription.h"

#include <gtest/gtest.h>

#include "PlistValue.h"

namespace orvane::platform {
namespace {

TEST(Subscription, EndsOnceWhetherResetMovedOrDestroyed) {
    int ended = 0;
    {
        Subscription a([&] { ++ended; });
        Subscription b = std::move(a);
        // The move took the handler along, so the destruction of `a` at the end of the block adds
        // nothing.
        EXPECT_FALSE(a.isActive());
        b.reset();
        b.reset();
        EXPECT_EQ(ended, 1);
        Subscription c([&] { ++ended; });
        // Assigning runs the handler `c` held, taking the count from 1 to 2; the new one adds its
        // 10 when the block ends, hence 12.
        c = Subscription([&] { ended += 10; });  // the replaced registration ends at once
        EXPECT_EQ(ended, 2);
    }
    EXPECT_EQ(ended, 12);
}

TEST(PlistValue, NumbersAndLookupsOfRows) {
    PlistValue row = PlistDict{{"kCGWindowNumber", 7},
                               {"kCGWindowName", "Doc"},
                               {"kCGWindowIsOnscreen", true},
                               {"alpha", 0.5}};
    ASSERT_NE(row.find("kCGWindowNumber"), nullptr);
    EXPECT_EQ(row.find("kCGWindowNumber")->number(), 7.0);
    EXPECT_EQ(row.find("alpha")->number(), 0.5);
    EXPECT_EQ(row.find("kCGWindowIsOnscreen")->number(), std::nullopt);  // a flag is no number
    EXPECT_EQ(*row.find("kCGWindowName")->string(), "Doc");
    EXPECT_EQ(row.find("missing"), nullptr);
    // A lookup in a value that is no dictionary gives null, like a key that is absent.
    EXPECT_EQ(PlistValue(3).find("x"), nullptr);
}

TEST(PlistDict, KeysStayInByteOrderWhateverTheOrderOfInsertion) {
    PlistDict dict;
    // One key comes twice and must be kept once. Each value is the length of its key, so `X`
    // starts as 1.
    for (auto key : {"kCGWindowOwnerPID", "X", "kCGWindowBounds", "Width", "a", "kCGWindowBounds"})
        dict.emplace(key, static_cast<int>(std::string(key).size()));
    std::vector<std::string> keys;
    for (const auto& [key, value] : dict) keys.push_back(key);
    // Byte order puts upper case before lower case: `X` is 0x58 and `a` is 0x61.
    EXPECT_EQ(keys, (std::vector<std::string>{"Width", "X", "a", "kCGWindowBounds",
                                              "kCGWindowOwnerPID"}));

    EXPECT_FALSE(dict.emplace("X", 99).second);  // emplace keeps what is there
    EXPECT_EQ(dict.find("X")->second, PlistValue(1));
    EXPECT_FALSE(dict.insert_or_assign("X", 99).second);
    EXPECT_EQ(dict.find("X")->second, PlistValue(99));
    dict["new"] = "made";
    EXPECT_EQ(*dict.find("new")->second.string(), "made");
    EXPECT_EQ(dict.erase("a"), 1u);
    EXPECT_EQ(dict.erase("a"), 0u);
    EXPECT_FALSE(dict.contains("a"));
    // Five distinct keys, plus `new`, minus `a`.
    EXPECT_EQ(dict.size(), 5u);

    // Equal contents are equal dictionaries, however they were built.
    EXPECT_EQ((PlistDict{{"b", 2}, {"a", 1}}), (PlistDict{{"a", 1}, {"b", 2}}));
    EXPECT_NE((PlistDict{{"a", 1}}), (PlistDict{{"a", 1.0}}));  // an integer is no real
}

}  // namespace
}  // namespace orvane::platform
