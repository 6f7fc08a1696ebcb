/*
 * Checks strict integer parsing and the splitting and classing of characters as a reader sees
 * them. Parsing takes the whole text or gives nothing, with no trimming and no partial result.
 */
#include <gtest/gtest.h>

#include "Support/DecimalText.h"
#include "Support/UnicodeText.h"

namespace orvane {
namespace {

TEST(DecimalText, SignAndDigitsOnly) {
    // One optional sign, then ASCII digits only. INT64_MIN must parse although its magnitude does
    // not fit in a positive int64_t, and one past INT64_MAX is refused rather than wrapped.
    const std::pair<std::string, std::optional<int64_t>> cases[] = {
        {"0", 0},
        {"42", 42},
        {"+7", 7},
        {"-3", -3},
        {"-0", 0},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {"++1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"0x10", std::nullopt},
        {"١٢", std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(DecimalText::parseInteger(text), value) << text;
}

TEST(UnicodeText, CharactersAndLetterOrNumber) {
    // An accent stays with its letter, and two regional indicators form one flag.
    EXPECT_EQ(UnicodeText::characters("e\u0301a\U0001F1E9\U0001F1EA!"),
              (std::vector<std::string>{"e\u0301", "a", "\U0001F1E9\U0001F1EA", "!"}));
    EXPECT_TRUE(UnicodeText::characters("").empty());
    for (std::string yes : {"a", "Ä", "ж", "中", "7", "٣", "Ⅻ", "½", "e\u0301"}) {
        EXPECT_TRUE(UnicodeText::isLetterOrNumber(yes)) << yes;
    }
    // A combining mark counts only behind a letter, not alone.
    for (std::string no : {"-", " ", "\t", "!", "\u0301", "\U0001F600", "$", "", "\xFF"}) {
        EXPECT_FALSE(UnicodeText::isLetterOrNumber(no)) << no;
    }
}

}  // namespace
}  // namespace orvane
