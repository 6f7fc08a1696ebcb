#include <gtest/gtest.h>

#include <string>

#include "Codec/JSONDepth.h"

namespace orvane {
namespace {

TEST(JSONDepth, CountsOnlyBracketsOutsideStrings) {
    struct Case {
        std::string text;
        std::size_t limit;
        bool within;
    };
    const Case cases[] = {
        {"", 0, true},
        {"{}", 0, false},
        {R"({"a":[1,{"b":[]}]})", 4, true},
        {R"({"a":[1,{"b":[]}]})", 3, false},
        {"[[]][[]][[]]", 2, true},         // siblings do not add up
        {R"(["[[[[", "{{{{"])", 1, true},  // brackets inside strings
        {R"(["a\"[[[["])", 1, true},       // an escaped quote does not end the string
        {R"(["a\\"[[[["])", 1, false},     // an escaped backslash does
        {R"(["a\\\"[[[[", "]"])", 1, true},
        {R"([")" + std::string(1000, '['), 1, true},  // an unterminated string
        {"]]]]" + std::string(3, '['), 3, true},      // stray closers do not lend depth
        {"]]]]" + std::string(4, '['), 3, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsonNestingWithin(c.text, c.limit), c.within) << c.text << " limit " << c.limit;
    }
}

TEST(JSONDepth, ABracketBombIsRefusedAtTheLimit) {
    std::string bomb(16 * 1024 * 1024, '[');
    EXPECT_FALSE(jsonNestingWithin(bomb, 257));
    EXPECT_TRUE(jsonNestingWithin(std::string(257, '[') + std::string(257, ']'), 257));
}

}  // namespace
}  // namespace orvane
