/*
 * Checks that JSON text comes out in one exact form and that malformed text and wrong calls are
 * turned down. The first and last tests drive a JSONWriter by hand, call by call, and then render
 * it; the others go through encodeJSON, and the round trips come back through decodeJSON. The two
 * quoting tables use a style that replaces invalid UTF-8, so even malformed text gives output to
 * compare byte for byte.
 */
#include <gtest/gtest.h>

#include "Codec/JSONCodec.h"

namespace orvane {
namespace {

// A failed render comes back as its message in angle brackets, so a comparison shows the reason
// instead of dereferencing a result that holds no text.
std::string render(const JSONWriter& writer, JSONStyle style) {
    auto text = writer.render(style);
    return text.ok() ? *text : "<" + text.error().message + ">";
}

TEST(JSONWriter, SortsNestedObjectsAndPrintsPretty) {
    JSONWriter writer(true);
    writer.beginObject();
    // Keys go in out of order, zeta before alpha and b before a, so the output shows sorting at
    // both levels while the array keeps its order.
    writer.key("zeta");
    writer.beginArray();
    writer.value(int64_t{1});
    writer.beginObject();
    writer.key("b");
    writer.value(true);
    writer.key("a");
    writer.null();
    writer.endObject();
    writer.endArray();
    writer.key("alpha");
    writer.beginObject();
    writer.endObject();
    writer.key("mid");
    writer.value("x,{}:\"y\"");
    writer.endObject();
    EXPECT_EQ(render(writer, JSONStyle::compactSorted()),
              R"({"alpha":{},"mid":"x,{}:\"y\"","zeta":[1,{"a":null,"b":true}]})");
    EXPECT_EQ(render(writer, JSONStyle::prettySorted()),
              "{\n  \"alpha\": {},\n  \"mid\": \"x,{}:\\\"y\\\"\",\n  \"zeta\": [\n    1,\n    {\n"
              "      \"a\": null,\n      \"b\": true\n    }\n  ]\n}");
}

TEST(JSONWriter, EscapesAndNumbersReadBackExactly) {
    // The zero byte is added as a separate char because a string built from a literal stops at the
    // first zero byte.
    const std::string text =
        std::string("tab\t nl\n quote\" back\\ bell\x07 nul") + '\0' + " é ☃ 𝄞";
    auto encoded = encodeJSON(text);
    ASSERT_TRUE(encoded.ok());
    EXPECT_NE(encoded->find("\\u0007"), std::string::npos);
    EXPECT_EQ(*decodeJSON<std::string>(*encoded), text);
    for (double number : {0.1, -0.0, 1e300, 5e-324, 123456789.125, 3.0}) {
        auto back = decodeJSON<double>(*encodeJSON(number));
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back, number);
    }
    EXPECT_EQ(*encodeJSON(3.0), "3.0");
    // An overlong slash, a surrogate, a code point above U+10FFFF and a sequence cut short: the
    // default style fails on each.
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) {
        EXPECT_FALSE(encodeJSON(std::string(bad)).ok()) << bad;
    }
}

TEST(JSONWriter, QuotesEachByteInItsOneForm) {
    JSONStyle replacing;
    replacing.replaceInvalidUTF8 = true;
    const struct {
        std::string text, quoted;
    } cases[] = {
        {"", R"("")"},
        {"plain / text", R"("plain / text")"},
        {"\"\\\b\f\n\r\t", R"("\"\\\b\f\n\r\t")"},
        {std::string("\0\x01\x1a\x1f\x7f", 5), R"("\u0000\u0001\u001a\u001f)"
                                               "\x7f\""},
        {"caf\xC3\xA9 \xF0\x9D\x84\x9E \"", "\"caf\xC3\xA9 \xF0\x9D\x84\x9E \\\"\""},
        {"a\xFF"
         "b\xC3",
         "\"a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD\""},
        {"\xE2\x82\"", "\"\xEF\xBF\xBD\xEF\xBF\xBD\\\"\""},
    };
    // In these cases each bad byte gets its own replacement character: the cut-off pair E2 82
    // gives two, and the quote after it is still escaped.
    for (const auto& c : cases) {
        EXPECT_EQ(*encodeJSON(c.text, replacing), c.quoted) << c.text;
        // Inside a document, after and before other text.
        EXPECT_EQ(*encodeJSON(std::vector<std::string>{"x", c.text, "y"}, replacing),
                  "[\"x\"," + c.quoted + ",\"y\"]")
            << c.text;
    }
}

// Text is scanned eight bytes at a time: each form, and each byte next to one that needs
// escaping, is quoted the same at every offset of a word and across two.
TEST(JSONWriter, QuotesEachFormWhereverItFallsInALongText) {
    JSONStyle replacing;
    replacing.replaceInvalidUTF8 = true;
    const struct {
        std::string piece, quoted;
    } forms[] = {
        {"\"", "\\\""},
        {"\\", "\\\\"},
        {"\n", "\\n"},
        {"\x01", "\\u0001"},
        {"\x1f", "\\u001f"},
        {std::string(1, '\0'), "\\u0000"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xFF", "\xEF\xBF\xBD"},
        {"\x80", "\xEF\xBF\xBD"},
        {" ", " "},
        {"!", "!"},
        {"#", "#"},
        {"[", "["},
        {"]", "]"},
        {"\x7f", "\x7f"},
        {"\x1f!", "\\u001f!"},
        {"\"#", "\\\"#"},
        {"\\]", "\\\\]"},
    };
    for (const auto& form : forms) {
        // The padding adds up to 18 bytes, so each piece starts at offsets 0 to 18 and passes the
        // word boundaries at 8 and 16.
        for (std::size_t at = 0; at <= 18; ++at) {
            const std::string before(at, 'a'), after(18 - at, 'b');
            EXPECT_EQ(*encodeJSON(before + form.piece + after, replacing),
                      "\"" + before + form.quoted + after + "\"")
                << "at " << at << ": " << form.quoted;
        }
    }
}

TEST(JSONWriter, MisuseIsAnEncodingFailure) {
    JSONWriter open;
    open.beginArray();
    EXPECT_FALSE(open.render({}).ok());
    JSONWriter twice;
    // A lone scalar completes the document, so the second value throws at the call, while the open
    // array above fails at render.
    twice.value(true);
    EXPECT_THROW(twice.value(false), EncodeFailure);
}

}  // namespace
}  // namespace orvane
