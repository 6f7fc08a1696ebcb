#include <gtest/gtest.h>

#include <string>

#include "Codec/JSONCodec.h"
#include "Codec/JSONReader.h"
#include "Protocol/IPCResponse.h"
#include "SortedJSONText.h"
#include "TestSupport/SampleStates.h"

namespace orvane {
namespace {

/// What the long way makes of a response's text: read, then written with sorted keys.
std::string readAndSorted(const std::string& text) {
    auto response = decodeJSON<IPCResponse>(text);
    EXPECT_TRUE(response.ok()) << text.substr(0, 200);
    return *encodeJSON(*response, JSONStyle::compactSorted());
}

IPCResponse answerWith(OrvaneState state) {
    IPCResponse response;
    response.id = "00000000-0000-4000-8000-000000000001";
    response.ok = true;
    response.state = std::move(state);
    response.version = "0.1.0";
    return response;
}

TEST(SortedJSONText, GivesWhatReadingAndWritingSortedGivesForTheWritersText) {
    OrvaneState awkward = testing::singleWindowState();
    // Every kind of byte the writer escapes or keeps, in values and in map keys.
    awkward.windows[42].title =
        "quote \" backslash \\ tab \t nl \n cr \r bs \b ff \f "
        "unit \x1f nul " +
        std::string(1, '\0') + " caf\xC3\xA9 \xF0\x9F\x98\x80 ill \xFF formed / slash";
    awkward.windows[42].appName = "";
    awkward.displays[0].name = "Dell U2720Q \xE2\x80\x93 left";
    IPCResponse withMessage = answerWith(awkward);
    withMessage.message = "{\"nested\":\"json text\"}";
    withMessage.savedWorkspaces = std::vector<std::string>{"b", "a", "\xC3\xA9t\xC3\xA9"};

    for (const IPCResponse& response :
         {answerWith(testing::largeState(3, 100)), answerWith(testing::singleWindowState()),
          answerWith(OrvaneState{}), withMessage, IPCResponse{}}) {
        // The daemon writes its answers unsorted, in field order, bad UTF-8 replaced.
        JSONStyle socketStyle;
        socketStyle.replaceInvalidUTF8 = true;
        const std::string text = *encodeJSON(response, socketStyle);
        auto sorted = SortedJSONText::sort(text);
        ASSERT_TRUE(sorted) << text.substr(0, 200);
        EXPECT_EQ(sorted->text, readAndSorted(text));
    }
}

TEST(SortedJSONText, ReadsWhitespaceAndTellsTheTopLevelMembers) {
    auto sorted = SortedJSONText::sort(
        " {\"z\" : [ 1 , {\"b\":true, \"a\" : null} ],\n"
        "\t\"a\":\"x\\ny\", \"m\":{}} \r\n");
    ASSERT_TRUE(sorted);
    EXPECT_EQ(sorted->text, R"({"a":"x\ny","m":{},"z":[1,{"a":null,"b":true}]})");
    ASSERT_EQ(sorted->topLevel.size(), 3u);
    EXPECT_EQ(sorted->topLevel[0].first, "z");
    EXPECT_EQ(sorted->topLevel[0].second, R"([ 1 , {"b":true, "a" : null} ])");
    EXPECT_EQ(sorted->topLevel[1],
              (std::pair<std::string_view, std::string_view>{"a", R"("x\ny")"}));
    EXPECT_EQ(SortedJSONText::sort("[3,\"x\"]")->text, "[3,\"x\"]");
    EXPECT_TRUE(SortedJSONText::sort("[3]")->topLevel.empty());
    EXPECT_EQ(SortedJSONText::sort("[-0.5,1e+29,-9223372036854775808,18446744073709551615]")->text,
              "[-0.5,1e+29,-9223372036854775808,18446744073709551615]");
}

TEST(SortedJSONText, RefusesWhatTheWriterWouldNotWrite) {
    const std::string deep(JSONReader::maxDepth + 1, '[');
    const char* refused[] = {
        "",                      // nothing
        "{\"a\":1",              // cut short
        "{\"a\":1}x",            // more after the value
        "{\"a\":1,\"a\":2}",     // a repeated key
        "{\"a\\u0062\":1}",      // a key with an escape
        "[\"\\/\"]",             // an escape the writer never makes
        "[\"\\u0041\"]",         // a character the writer writes as it is
        "[\"\\u001F\"]",         // upper-case hex
        "[\"\\u000a\"]",         // a control with a two-letter escape
        "[\"\\ud83d\\ude00\"]",  // a surrogate pair
        "[\"a\x01\"]",           // a raw control character
        "[\"\xC3\"]",            // ill-formed UTF-8
        "[01]",
        "[1.]",
        "[.5]",
        "[1e]",
        "[+1]",
        "[tru]",
        "[nul]",
        "[1,]",
        "{,}",
        "{\"a\"}",
        "{\"a\":1,}",
        "{1:2}",
        // numbers the writer spells otherwise, or cannot hold
        "[1.50]",
        "[2e1]",
        "[1E+29]",
        "[-0]",
        "[1e999]",
        "[18446744073709551616]",
        "[-9223372036854775809]",
    };
    for (const char* text : refused) EXPECT_FALSE(SortedJSONText::sort(text)) << text;
    EXPECT_FALSE(SortedJSONText::sort(deep + std::string(JSONReader::maxDepth + 1, ']')));
    const std::string deepest(JSONReader::maxDepth, '[');
    EXPECT_TRUE(SortedJSONText::sort(deepest + std::string(JSONReader::maxDepth, ']')));
}

}  // namespace
}  // namespace orvane
