/*
 * Checks the binary and XML forms of property lists in both directions. Values go through
 * `encodeBinary` and `decode` and must come back equal, while byte sequences the encoder does not
 * produce are put together by `binaryPlist`. Values that cannot be written, and bytes that cannot
 * be read, must give a failed result. Encoding and decoding share one depth limit, `maximumDepth`.
 */
#include "Plist/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace orvane::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// A binary property list written by hand, object by object (references of 2 bytes,
/// offsets of 4), for inputs our encoder never writes.
Bytes binaryPlist(const std::vector<Bytes>& objects) {
    Bytes bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint32_t> offsets;
    for (const auto& object : objects) {
        // Offsets count from the start of the file, so the first object lies at 8, behind the
        // header.
        offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
        bytes.insert(bytes.end(), object.begin(), object.end());
    }
    // The offset table follows the last object. With a single object of 9 bytes it starts at 8 + 9
    // = 17.
    const std::uint64_t table = bytes.size();
    // Numbers are stored with the high byte first, here and in the trailer.
    for (auto offset : offsets)
        for (int shift : {24, 16, 8, 0})
            bytes.push_back(static_cast<std::uint8_t>(offset >> shift));
    Bytes trailer(32, 0);
    // The sizes of an offset and of a reference, which must match the 4 bytes written above and
    // the 2 bytes callers use inside arrays.
    trailer[6] = 4;
    trailer[7] = 2;
    // Bytes 8 to 15 hold the object count and 24 to 31 the table's position. Bytes 16 to 23, the
    // index of the root, stay zero, so the first object passed in is the root.
    for (int i = 0; i < 8; ++i) {
        trailer[8 + i] = static_cast<std::uint8_t>(std::uint64_t{objects.size()} >> (56 - 8 * i));
        trailer[24 + i] = static_cast<std::uint8_t>(table >> (56 - 8 * i));
    }
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    return bytes;
}

Bytes ascii(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

TEST(PropertyList, EveryKindOfValueSurvivesTheBinaryFormat) {
    // The values lie at the edges of the 1, 2, 4 and 8 byte widths, such as 255 and 256, where a
    // wrong choice of width would lose bits.
    PlistArray integers;
    for (std::int64_t i :
         {std::int64_t{0}, std::int64_t{255}, std::int64_t{256}, std::int64_t{65535},
          std::int64_t{4294967295}, std::int64_t{4294967296}, std::int64_t{-1},
          std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()})
        integers.emplace_back(i);
    // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold, so reals have to
    // keep their full width.
    PlistArray reals;
    for (double d : {0.1, 1.5, -0.0, 1e300, -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::denorm_min(), 16777217.0})
        reals.emplace_back(d);
    const PlistValue value(PlistDict{
        {"integers", integers},
        {"reals", reals},
        {"texts", PlistArray{"", "kCGWindowName", "Fenster – Ünïcödé 😀"}},
        {"flags", PlistArray{true, false}},
        {"data", PlistArray{PlistData{}, PlistData{0, 1, 0xFF}}},
        {"nested",
         PlistArray{PlistDict{}, PlistArray{}, PlistDict{{"X", 1.5}, {"Ä", PlistArray{3}}}}},
    });
    auto bytes = PropertyList::encodeBinary(value);
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    EXPECT_EQ(Bytes(bytes->begin(), bytes->begin() + 8), ascii("bplist00"));
    auto decoded = PropertyList::decode(*bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(*decoded, value);

    // NaN is not equal to itself, so it cannot be part of the comparison above and is tested by
    // kind.
    auto nan = PropertyList::decode(*PropertyList::encodeBinary(PlistValue(std::nan(""))));
    ASSERT_TRUE(nan.ok() && nan->real());
    EXPECT_TRUE(std::isnan(*nan->real()));
}

TEST(PropertyList, IntegersAreSignedAsOtherWritersMeanThem) {
    // Negative values are 8-byte integers; unsigned ones beyond the signed range come as
    // 16-byte integers, which fit only when their high half is the sign of the low one.
    const Bytes minusOne{0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // One marker byte and 16 bytes of value, high half first: indices 1 to 8 are the high half, 9
    // to 16 the low one.
    Bytes five16(17, 0), max16(17, 0), minusOne16(17, 0xFF);
    five16[0] = max16[0] = minusOne16[0] = 0x14;
    five16[16] = 5;
    for (int i = 9; i < 17; ++i) max16[static_cast<std::size_t>(i)] = 0xFF;  // 2^64 - 1

    EXPECT_EQ(*PropertyList::decode(binaryPlist({minusOne})), PlistValue(std::int64_t{-1}));
    EXPECT_EQ(*PropertyList::decode(binaryPlist({five16})), PlistValue(5));
    EXPECT_EQ(*PropertyList::decode(binaryPlist({minusOne16})), PlistValue(std::int64_t{-1}));
    // Read as signed, the low half is negative, but the high half is zero and not its sign, so
    // 2^64 - 1 does not fit. It is wrapped in an array whose one reference, 0 1, names object 1.
    EXPECT_FALSE(PropertyList::decode(binaryPlist({{0xA1, 0, 1}, max16})).ok());

    auto written = PropertyList::encodeBinary(PlistValue(std::int64_t{-2}));
    ASSERT_TRUE(written.ok());
    // -2 is the marker 0x13, seven bytes 0xFF and then 0xFE, so the first 8 bytes of `minusOne`
    // must occur in the output.
    EXPECT_NE(std::search(written->begin(), written->end(), minusOne.begin(), minusOne.begin() + 8),
              written->end());
}

TEST(PropertyList, ValuesThatCannotBeWrittenFail) {
    PlistValue deep(PlistArray{});
    // Wraps the empty array `maximumDepth` + 1 times, which makes `maximumDepth` + 2 levels.
    for (int i = 0; i < PropertyList::maximumDepth + 1; ++i) deep = PlistValue(PlistArray{deep});
    // The strings with a NUL are given their length, because a plain literal would end at the NUL
    // and become valid text.
    const std::vector<std::pair<const char*, PlistValue>> cases = {
        {"text not UTF-8", PlistArray{PlistDict{{"kCGWindowName", "caf\xE9"}}}},
        {"surrogate in UTF-8", PlistValue("\xED\xA0\x80")},
        {"overlong UTF-8", PlistValue("\xC0\xAF")},
        {"NUL in a text", PlistValue(std::string("a\0b", 3))},
        {"NUL in a key", PlistDict{{std::string("a\0b", 3), 1}}},
        {"too deep", deep},
    };
    for (const auto& [name, value] : cases)
        EXPECT_FALSE(PropertyList::encodeBinary(value).ok()) << name;
}

TEST(PropertyList, BytesThatAreNoPropertyListOfOursFail) {
    PlistValue deepest(PlistArray{});
    std::vector<Bytes> chain;
    const int depth = PropertyList::maximumDepth + 2;
    // Each object is an array whose one reference, high byte first, names the next object. With
    // the empty array at the end this gives `maximumDepth` + 2 levels, as in the encoder's test.
    for (int i = 0; i < depth - 1; ++i)
        chain.push_back(
            {0xA1, static_cast<std::uint8_t>((i + 1) >> 8), static_cast<std::uint8_t>(i + 1)});
    chain.push_back({0xA0});
    auto valid = *PropertyList::encodeBinary(PlistArray{PlistDict{{"kCGWindowNumber", 7}}});

    // Cutting 10 bytes leaves only part of the 32-byte trailer. The date is well-formed but of a
    // kind these values do not include.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"garbage", ascii("garbage!")},
        {"cut short", Bytes(valid.begin(), valid.end() - 10)},
        {"a date", binaryPlist({{0x33, 0x41, 0xC0, 0, 0, 0, 0, 0, 0}})},
        {"nested too deep", binaryPlist(chain)},
    };
    for (const auto& [name, bytes] : cases) EXPECT_FALSE(PropertyList::decode(bytes).ok()) << name;
}

TEST(PropertyList, TheXMLFormIsReadToo) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array><dict>"
        "<key>kCGWindowNumber</key><integer>42</integer><key>kCGWindowAlpha</key><real>0.5</real>"
        "</dict></array></plist>";
    auto decoded = PropertyList::decode(ascii(xml));
    ASSERT_TRUE(decoded.ok());
    // The tags decide the kind: 42 is read as an integer and 0.5 as a real, which do not compare
    // equal even for the same number.
    EXPECT_EQ(*decoded,
              PlistValue(PlistArray{PlistDict{{"kCGWindowNumber", 42}, {"kCGWindowAlpha", 0.5}}}));
}

}  // namespace
}  // namespace orvane::platform
