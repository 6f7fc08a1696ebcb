/*
 * Checks a set of words built from a list: repeats collapse, the words come back sorted, and
 * lookup accepts whole words only.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/WordSet.h"

namespace orvane {
namespace {

TEST(WordSet, HoldsEachWordOnceAndFindsOnlyWholeWords) {
    const WordSet set({"zed", "apple", "Apple", "b", "apple", "\xc3\xa9t\xc3\xa9", "applesauce"});
    EXPECT_EQ(set.size(), 6u);
    // Order is by byte value: capitals before small letters, a prefix before the longer word, and
    // é, whose first byte is 0xC3, after "zed".
    EXPECT_EQ(set.words(), (std::vector<std::string>{"Apple", "apple", "applesauce", "b", "zed",
                                                     "\xc3\xa9t\xc3\xa9"}));
    for (const char* word : {"zed", "apple", "Apple", "b", "\xc3\xa9t\xc3\xa9", "applesauce"})
        EXPECT_TRUE(set.contains(word)) << word;
    for (const char* word : {"", "app", "apples", "a", "c", "zeds", "\xc3\xa9t"})
        EXPECT_FALSE(set.contains(word)) << word;

    const WordSet none;
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(none.contains(""));
    EXPECT_FALSE(WordSet({""}).contains("a"));
    EXPECT_TRUE(WordSet({""}).contains(""));
}

}  // namespace
}  // namespace orvane
