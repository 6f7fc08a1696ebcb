/*
 * Checks how window layouts are read from and written to JSON, and the arithmetic that turns many
 * panes into nested two-way splits. Small helpers wrap a layout fragment in a complete spec,
 * decode it and return either the node or the error message, so that most checks are one
 * comparison. Reading is lenient with shorthand and letter case, while writing gives one canonical
 * form that must read back equal. The resolved arrangement has a stricter format of its own, with
 * one member per node.
 */
#include <gtest/gtest.h>

#include <string>

#include "AI/ArrangeSpec.h"
#include "AI/Arrangement.h"
#include "Codec/JSONCodec.h"

namespace orvane {
namespace {

// The default matches the JSON, where a missing new_window means true.
ArrangeItem app(std::string name, bool newWindow = true) {
    return ArrangeItem{ArrangeApp{std::move(name), newWindow}};
}
ArrangeNode one(ArrangeItem item) {
    return ArrangeNode::tabs({std::move(item)});
}

// A failed decode is recorded with its input and gives an empty node, so the test goes on to its
// next check instead of reading a value that isn't there.
ArrangeNode layoutOf(const std::string& nodeJSON) {
    auto spec = decodeJSON<ArrangeSpec>(R"({"layout":)" + nodeJSON + "}");
    EXPECT_TRUE(spec.ok()) << nodeJSON << ": " << spec.error().description();
    return spec.ok() ? spec->layout : ArrangeNode();
}

// Returns the bare message without the description around it. Input that decodes is recorded as a
// failure and gives an empty string.
std::string failureOf(const std::string& nodeJSON) {
    auto spec = decodeJSON<ArrangeSpec>(R"({"layout":)" + nodeJSON + "}");
    EXPECT_FALSE(spec.ok()) << nodeJSON;
    return spec.ok() ? std::string() : spec.error().message;
}

// -1 stands for a node that isn't a split; no split has it, as ratios are kept between 0.1 and
// 0.9.
double ratioOf(const ArrangeNode& node) {
    return node.splitIfAny() ? node.splitIfAny()->ratio : -1;
}

TEST(ArrangeSpecJSON, ReadsEveryShape) {
    EXPECT_EQ(layoutOf(R"({"app":"Mail"})"), one(app("Mail")));
    EXPECT_EQ(layoutOf(R"({"tabs":[]})"), ArrangeNode::tabs({}));
    EXPECT_EQ(
        layoutOf(R"({"split":"Vertical","first":{"app":"A"},"second":{"url":"https://x.y"}})"),
        ArrangeNode::split(SplitAxis::vertical, 0.5, one(app("A")),
                           one(ArrangeItem{ArrangeURL{"https://x.y"}})));

    // An item naming both app and url is read as the app.
    EXPECT_EQ(layoutOf(R"({"tabs":[{"app":"A","url":"u"}]})"), one(app("A")));
    EXPECT_EQ(layoutOf(R"({"app":"A","new_window":false})"), one(app("A", false)));
    EXPECT_EQ(layoutOf(R"({"terminal":"zsh"})"), one(ArrangeItem{ArrangeTerminal{}}));
    EXPECT_EQ(layoutOf(R"({"terminal":null})"), one(ArrangeItem{ArrangeTerminal{}}));
    // An empty command counts as none, whereas an empty cwd is kept as an empty string.
    EXPECT_EQ(layoutOf(R"({"terminal":{"command":"","cwd":"","app":"iTerm"}})"),
              one(ArrangeItem{ArrangeTerminal{std::nullopt, "", "iTerm"}}));
    // The largest 32-bit window number must survive without loss.
    EXPECT_EQ(layoutOf(R"({"window":4294967295})"), one(ArrangeItem{ArrangeWindow{4294967295u}}));
}

TEST(ArrangeSpecJSON, ReadsSharesAndPanes) {
    const char* halves = R"("first":{"app":"A"},"second":{"app":"B"})";
    struct Case {
        std::string ratio;
        double expected;
    };
    // Numbers up to 1 are fractions and larger ones percentages, then the result is clamped to 0.1
    // to 0.9. So 5 is 0.05 and becomes 0.1, while 1 is the whole and becomes 0.9. The percent sign
    // doesn't change this: "0.5%" is 0.5.
    for (const auto& [ratio, expected] :
         {Case{"70", 0.7}, Case{R"(" 70 %")", 0.7}, Case{R"("0.5%")", 0.5}, Case{"5", 0.1},
          Case{"1", 0.9}, Case{"null", 0.5}, Case{"99.9", 0.9}}) {
        EXPECT_DOUBLE_EQ(
            ratioOf(layoutOf(R"({"split":"horizontal","ratio":)" + ratio + "," + halves + "}")),
            expected)
            << ratio;
    }
    // The range is checked before clamping, so 100 is refused although 99.9 is accepted and
    // clamped. "nan" parses as a number and fails the range check, not the type check.
    for (const auto& ratio : {"100", "0", "-5", R"("nan")"}) {
        EXPECT_EQ(failureOf(R"({"split":"horizontal","ratio":)" + std::string(ratio) + "," +
                            halves + "}"),
                  "a share is between 0 and 100 %")
            << ratio;
    }
    EXPECT_EQ(failureOf(R"({"split":"horizontal","ratio":true,)" + std::string(halves) + "}"),
              "a share is a number or a percentage");
    EXPECT_EQ(failureOf(R"({"split":"horizontal","ratio":"half",)" + std::string(halves) + "}"),
              "a share is a number or a percentage");

    // With panes present, the ratio and `first` beside them are ignored. A takes 0.6, B and C
    // share the remaining 0.4 as 0.2 each, and the inner split holds 0.2 of 0.4, which is 0.5.
    ArrangeNode three = layoutOf(R"({"split":"horizontal","ratio":20,"first":{},"panes":[
        {"app":"A","size":60},{"app":"B"},{"tabs":[{"app":"C"}]}]})");
    EXPECT_EQ(three, ArrangeNode::split(SplitAxis::horizontal, 0.6, one(app("A")),
                                        ArrangeNode::split(SplitAxis::horizontal, 0.5,
                                                           one(app("B")), one(app("C")))));
    // When all panes have sizes they are scaled to fill the whole: 0.2 of 0.5 is 0.4.
    EXPECT_DOUBLE_EQ(
        ratioOf(layoutOf(
            R"({"split":"vertical","panes":[{"app":"A","size":20},{"app":"B","size":30}]})")),
        0.4);
    EXPECT_EQ(
        failureOf(
            R"({"split":"vertical","panes":[{"app":"A","size":60},{"app":"B","size":50},{"app":"C"}]})"),
        "pane sizes leave no room for the panes without a size");
    // A size of 1 is the whole, not one per cent, so nothing is left for B.
    EXPECT_EQ(failureOf(R"({"split":"vertical","panes":[{"app":"A","size":1},{"app":"B"}]})"),
              "pane sizes leave no room for the panes without a size");
    EXPECT_EQ(failureOf(R"({"split":"vertical","panes":[{"app":"A"}]})"),
              "a split needs at least two panes");
    // The axis is checked first: the panes value is wrong as well, but isn't what gets reported.
    EXPECT_EQ(failureOf(R"({"split":"diagonal","panes":7})"), "split is horizontal or vertical");
    EXPECT_FALSE(decodeJSON<ArrangeSpec>(R"({"layout":{"split":"vertical","panes":null}})").ok());
}

TEST(ArrangeSpecJSON, ItemFailures) {
    // A null window counts as absent, while -1 below is present but no valid number and so fails
    // with a different message.
    EXPECT_EQ(failureOf(R"({"window":null})"), "an item needs app, url, terminal or window");
    EXPECT_EQ(failureOf(R"({})"), "an item needs app, url, terminal or window");
    EXPECT_NE(failureOf(R"({"window":-1})"), "an item needs app, url, terminal or window");
    EXPECT_FALSE(decodeJSON<ArrangeSpec>(R"({"layout":"Mail"})").ok());
    EXPECT_FALSE(decodeJSON<ArrangeSpec>(R"({"workspace":"W"})").ok());
}

TEST(ArrangeSpecJSON, AHugePanesListFailsInsteadOfNestingWithoutBound) {
    // An n-way split becomes a chain of two-way splits, so 5000 flat panes would nest thousands
    // deep. The nesting limit has to apply to the chain as well as to the text.
    std::string panes = R"({"split":"vertical","panes":[)";
    for (int index = 0; index < 5000; ++index)
        panes += std::string(index ? "," : "") + R"({"window":1})";
    EXPECT_EQ(failureOf(panes + "]}").find("nesting is deeper"), 0u);
}

TEST(ArrangeSpecJSON, WritesTheCanonicalFormAndReadsItBack) {
    ArrangeSpec spec{
        std::nullopt, "D1",
        ArrangeNode::split(SplitAxis::horizontal, 0.6, one(app("Mail", false)),
                           ArrangeNode::tabs({app("Notes"), ArrangeItem{ArrangeTerminal{}}}))};
    // Sorted keys without spaces make the text exact enough to compare. new_window appears only
    // when false, members without a value are left out, and a lone item is written as a tabs
    // array.
    auto text = encodeJSON(spec, JSONStyle::compactSorted());
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(
        *text,
        R"({"display_uuid":"D1","layout":{"first":{"tabs":[{"app":"Mail","new_window":false}]},)"
        R"("ratio":0.6,"second":{"tabs":[{"app":"Notes"},{"terminal":{}}]},"split":"horizontal"}})");
    EXPECT_EQ(*decodeJSON<ArrangeSpec>(*text), spec);
}

TEST(ArrangementJSON, OneMemberNodesAndOptionalFocus) {
    Arrangement arrangement{"W", "D",
                            ArrangedNode::split(SplitAxis::vertical, 0.25, ArrangedNode::tabs({}),
                                                ArrangedNode::tabs({3})),
                            std::nullopt};
    auto text = encodeJSON(arrangement, JSONStyle::compactSorted());
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text,
              R"({"displayUUID":"D","root":{"split":{"axis":"vertical","first":{"tabs":{"_0":[]}},)"
              R"("ratio":0.25,"second":{"tabs":{"_0":[3]}}}},"workspaceID":"W"})");
    EXPECT_EQ(*decodeJSON<Arrangement>(*text), arrangement);

    // The message is the same for two members and for one unknown member, since both leave no
    // single known key.
    const char* keyCount = "Invalid number of keys found, expected one.";
    EXPECT_EQ(decodeJSON<Arrangement>(
                  R"({"workspaceID":"W","displayUUID":"D","root":{"tabs":{"_0":[]},"split":{}}})")
                  .error()
                  .message,
              keyCount);
    EXPECT_EQ(decodeJSON<Arrangement>(R"({"workspaceID":"W","displayUUID":"D","root":{"leaf":{}}})")
                  .error()
                  .message,
              keyCount);
    // The axis must be in lower case here, unlike in the spec, where "Vertical" is accepted.
    EXPECT_FALSE(
        decodeJSON<Arrangement>(
            R"({"workspaceID":"W","displayUUID":"D","root":{"split":{"axis":"Vertical","ratio":0.5,)"
            R"("first":{"tabs":{"_0":[]}},"second":{"tabs":{"_0":[]}}}}})")
            .ok());
    EXPECT_FALSE(
        decodeJSON<Arrangement>(R"({"workspaceID":"W","displayUUID":"D","root":{"tabs":[1]}})")
            .ok());
}

TEST(ArrangeNode, SharesAndNesting) {
    auto shares = ArrangeNode::shares({0.6, std::nullopt, std::nullopt});
    ASSERT_TRUE(shares.ok());
    EXPECT_DOUBLE_EQ((*shares)[1], 0.2);
    EXPECT_TRUE(ArrangeNode::shares({})->empty());
    // Sizes adding up to more than the whole are scaled down when no pane lacks one: 0.7 of 1.4 is
    // 0.5.
    EXPECT_DOUBLE_EQ((*ArrangeNode::shares({0.7, 0.7}))[0], 0.5);

    std::vector<ArrangeNode> twelve(12, one(app("A")));
    ArrangeNode nested =
        ArrangeNode::nest(twelve, std::vector<double>(12, 1.0 / 12), SplitAxis::horizontal);
    // Each level takes its part of what is left: 1/12, then 1/11, both below 0.1 and clamped up to
    // it. The third is 1/10, which is 0.1 by itself, and the fourth is 1/9, the first one clearly
    // above the limit.
    EXPECT_DOUBLE_EQ(ratioOf(nested), 0.1);
    EXPECT_DOUBLE_EQ(ratioOf(*nested.splitIfAny()->second), 0.1);
    const ArrangeNode& third = *nested.splitIfAny()->second->splitIfAny()->second;
    EXPECT_DOUBLE_EQ(ratioOf(third), 0.1);
    EXPECT_DOUBLE_EQ(ratioOf(*third.splitIfAny()->second), 1.0 / 9);
    // A single part comes back as it is, without a split around it.
    EXPECT_EQ(ArrangeNode::nest({one(app("X"))}, {1.0}, SplitAxis::vertical), one(app("X")));
}

}  // namespace
}  // namespace orvane
