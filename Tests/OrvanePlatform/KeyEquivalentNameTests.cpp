/*
 * Maps key characters to names: function keys run from U+F704 as F1 to U+F726, 34 places on, as
 * F35. The next code, like letters and digits, has no name and comes back unchanged.
 */
#include <gtest/gtest.h>

#include "KeyEquivalentName.h"

namespace orvane::platform {
namespace {

TEST(KeyEquivalentName, PrivateUseKeysAndPunctuationGoByTheirNames) {
    struct Case {
        const char* key;
        const char* name;
    } cases[] = {
        {"\uF700", "Up"}, {"\uF701", "Down"},   {"\uF702", "Left"},   {"\uF703", "Right"},
        {"\r", "Return"}, {"\x1b", "Escape"},   {" ", "space"},       {",", "comma"},
        {"\uF704", "F1"}, {"\uF726", "F35"},    {"\uF727", "\uF727"}, {"t", "t"},
        {"1", "1"},       {"\u00e9", "\u00e9"},
    };
    for (const auto& c : cases) EXPECT_EQ(keyEquivalentName(c.key), c.name) << c.key;
}

}  // namespace
}  // namespace orvane::platform
