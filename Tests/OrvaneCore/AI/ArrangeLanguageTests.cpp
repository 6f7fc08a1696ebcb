/*
 * Covers the rules a layout must meet and what becomes of it once windows have opened. Validation,
 * item labels, pane shares and nesting are checked with tables of cases. Layouts around the
 * nesting limit are read, written and read again, both alone and inside a command. Resolution then
 * takes one optional window number per item, in reading order, and gives the tree of windows that
 * are really there, from which the window to focus is chosen.
 */
#include <gtest/gtest.h>

#include <string>

#include "AI/ArrangeSpec.h"
#include "AI/Arrangement.h"
#include "Codec/JSONCodec.h"
#include "Protocol/OrvaneCommand.h"

namespace orvane {
namespace {

ArrangeItem languageApp(std::string name) {
    return ArrangeItem{ArrangeApp{std::move(name), true}};
}
ArrangeItem url(std::string text) {
    return ArrangeItem{ArrangeURL{std::move(text)}};
}
// The working directory is left unset, so the labels and layouts built here depend on the command
// and application alone.
ArrangeItem terminal(std::optional<std::string> command = std::nullopt,
                     std::optional<std::string> application = std::nullopt) {
    return ArrangeItem{ArrangeTerminal{std::move(command), std::nullopt, std::move(application)}};
}
ArrangeItem arrangedWindow(uint32_t id) {
    return ArrangeItem{ArrangeWindow{id}};
}
ArrangeNode arrangedTabs(std::vector<ArrangeItem> items) {
    return ArrangeNode::tabs(std::move(items));
}
ArrangeNode arrangedHsplit(double ratio, ArrangeNode first, ArrangeNode second) {
    return ArrangeNode::split(SplitAxis::horizontal, ratio, std::move(first), std::move(second));
}

// Turns success into "ok", so accepted and refused layouts can share one table.
std::string validation(const ArrangeNode& layout) {
    auto result = ArrangeSpec{std::nullopt, std::nullopt, layout}.validate();
    return result ? "ok" : result.error().message;
}

TEST(ArrangeSpecValidation, MessagesInCheckOrder) {
    std::vector<ArrangeItem> twelve(12, languageApp("A"));
    std::vector<ArrangeItem> thirteen(13, languageApp("A"));
    // Both rules are broken at once, the count and the empty name. The expected message names the
    // 13 items, so the count is checked before the items themselves.
    thirteen.front() = languageApp("");
    struct Case {
        ArrangeNode layout;
        std::string message;
    };
    // Items are checked before empty containers: in the ftp case the empty container comes first
    // in the tree, yet the address is reported. A layout without items at all has a message of its
    // own. Spaces around a name are allowed as long as something else is left, and window 0 is
    // accepted here.
    const Case cases[] = {
        {arrangedTabs({}), "layout has no items"},
        {arrangedHsplit(0.5, arrangedTabs({}), arrangedTabs({})), "layout has no items"},
        {arrangedTabs(twelve), "ok"},
        {arrangedTabs(thirteen), "layout has 13 items; at most 12"},
        {arrangedHsplit(0.5, arrangedTabs({languageApp(" \t ")}), arrangedTabs({})),
         "app name is empty"},
        {arrangedHsplit(0.5, arrangedTabs({languageApp("Mail")}), arrangedTabs({})),
         "a container has no items"},
        {arrangedHsplit(0.5, arrangedTabs({}), arrangedTabs({url("ftp://x")})),
         "not a web address: ftp://x"},
        {arrangedTabs({languageApp("  Mail "), terminal(), arrangedWindow(0)}), "ok"},
    };
    for (const auto& [layout, message] : cases) EXPECT_EQ(validation(layout), message);
}

TEST(ArrangeSpecValidation, WebAddresses) {
    // Accepted are either case for the scheme, a port, a user part, an IPv6 host in brackets, and
    // host names with percent escapes or plain non-ASCII letters.
    for (const char* text :
         {"https://example.com", "HTTPS://Example.COM/a?b=c#d", "http://localhost:8080/x",
          "https://user@host.example/", "https://[::1]:8443/", "https://b%C3%BCcher.de",
          "https://bücher.de/seite"}) {
        EXPECT_EQ(validation(arrangedTabs({url(text)})), "ok") << text;
    }
    // A host is required, so a lone port or user part isn't enough. Whitespace, quotes, a port
    // that isn't all digits and a broken percent escape are refused too, and nothing is trimmed
    // before the check.
    for (const char* text :
         {"example.com", "ftp://example.com", "mailto:me@example.com", "https://", "https:///path",
          "https:example.com", "https://:80", "https://user@", "https://exa mple.com",
          "https://example.com/a b", "https://example.com:8o", "https://x.y/%zz",
          "https://x.y/\"q\"", "", " https://x.y", "javascript:alert(1)"}) {
        // The message repeats the address exactly as given, including the leading space; for an
        // empty address it ends after the colon and space.
        EXPECT_EQ(validation(arrangedTabs({url(text)})), std::string("not a web address: ") + text)
            << text;
    }
}

TEST(ArrangeItem, Labels) {
    EXPECT_EQ(languageApp("Notion").label(), "app Notion");
    EXPECT_EQ(url("https://x.y").label(), "url https://x.y");
    // The application goes in brackets before the command, and each is left out when it is unset.
    EXPECT_EQ(terminal("claude", "iTerm").label(), "terminal (iTerm) claude");
    EXPECT_EQ(terminal(std::nullopt, "Ghostty").label(), "terminal (Ghostty)");
    EXPECT_EQ(terminal("make").label(), "terminal make");
    EXPECT_EQ(terminal().label(), "terminal");
    EXPECT_EQ(arrangedWindow(4294967295u).label(), "window 4294967295");
}

TEST(ArrangeNode, SharesOfPaneSizes) {
    using Sizes = std::vector<std::optional<double>>;
    struct Case {
        Sizes sizes;
        std::vector<double> shares;  ///< empty: refused (unless sizes are empty too)
    };
    // Panes without a size share the rest equally: after 0.6, two of them get 0.2 each. When all
    // have sizes, each is divided by the sum, so 0.2 and 0.3 become 0.4 and 0.6. With an unsized
    // pane present there must be something left, which a sum of exactly 1.0 already rules out.
    const Case cases[] = {
        {{std::nullopt, std::nullopt}, {0.5, 0.5}},
        {{0.6, std::nullopt, std::nullopt}, {0.6, 0.2, 0.2}},
        {{0.3, std::nullopt}, {0.3, 0.7}},
        {{0.5, 0.5}, {0.5, 0.5}},
        {{0.2, 0.3}, {0.4, 0.6}},
        {{0.7, 0.7}, {0.5, 0.5}},
        {{0.6, 0.5, std::nullopt}, {}},
        {{1.0, std::nullopt}, {}},
        {{}, {}},
    };
    for (const auto& [sizes, expected] : cases) {
        auto shares = ArrangeNode::shares(sizes);
        // No expected shares means a refusal, except for an empty size list, which succeeds with
        // an empty result.
        if (expected.empty() && !sizes.empty()) {
            ASSERT_FALSE(shares.ok());
            EXPECT_EQ(shares.error().message,
                      "pane sizes leave no room for the panes without a size");
            continue;
        }
        ASSERT_TRUE(shares.ok());
        ASSERT_EQ(shares->size(), expected.size());
        for (std::size_t index = 0; index < expected.size(); ++index)
            EXPECT_DOUBLE_EQ((*shares)[index], expected[index]) << index;
    }
}

TEST(ArrangeNode, NestingGivesEachPartItsShareOfTheRest) {
    struct Case {
        std::vector<double> shares;
        std::vector<double> ratios;  ///< from the outside in
    };
    const double third = 1.0 / 3;
    // A ratio is the part's share divided by what the parts before it left. For four quarters that
    // is 0.25 of 1, 0.25 of 0.75 and 0.25 of 0.5, giving 0.25, a third and 0.5. The last two cases
    // are clamped to 0.1 and 0.9.
    const Case cases[] = {
        {{0.6, 0.4}, {0.6}},
        {{third, third, third}, {third, 0.5}},
        {{0.25, 0.25, 0.25, 0.25}, {0.25, third, 0.5}},
        {{0.2, 0.2, 0.2, 0.2, 0.2}, {0.2, 0.25, third, 0.5}},
        {{0.6, 0.2, 0.2}, {0.6, 0.5}},
        {{0.05, 0.95}, {0.1}},
        {{0.95, 0.05}, {0.9}},
    };
    for (const auto& [shares, ratios] : cases) {
        std::vector<ArrangeNode> parts;
        // Each part holds one window numbered by its index, so the item count below shows whether
        // a part was lost.
        for (std::size_t index = 0; index < shares.size(); ++index)
            parts.push_back(arrangedTabs({arrangedWindow(static_cast<uint32_t>(index))}));
        ArrangeNode nested = ArrangeNode::nest(parts, shares, SplitAxis::vertical);
        const ArrangeNode* node = &nested;
        for (double ratio : ratios) {
            const auto* split = node->splitIfAny();
            ASSERT_NE(split, nullptr);
            EXPECT_EQ(split->axis, SplitAxis::vertical);
            EXPECT_DOUBLE_EQ(split->ratio, ratio);
            // The pointer goes into `nested`, which owns the chain and outlives the walk; the rest
            // of the parts hang on the second side.
            node = split->second.get();
        }
        // After the last expected ratio there must be a leaf, so the chain has no more splits than
        // the table lists.
        EXPECT_NE(node->tabsIfAny(), nullptr);
        EXPECT_EQ(nested.items().size(), shares.size());
    }
}

/// A chain of `depth` two-way splits whose leaves are bare items, the bottom one `leaf`.
std::string chainOfSplits(int depth, const std::string& leaf) {
    // Built from the bottom up, each round wrapping the text so far as the second side of a new
    // split. Depth 0 gives the bare leaf.
    std::string text = leaf;
    for (int level = 0; level < depth; ++level)
        text = R"({"split":"vertical","first":{"window":1},"second":)" + text + "}";
    return text;
}

std::string panesSplit(int count, const std::string& pane) {
    std::string text = R"({"split":"horizontal","panes":[)";
    for (int index = 0; index < count; ++index) text += (index ? "," : "") + pane;
    return text + "]}";
}

TEST(ArrangeSpecJSON, WhateverReadsReadsAgainFromItsWrittenForm) {
    // The written form is deeper than the shorthand that was read: a bare item gains a tabs
    // array, an n-way split becomes a chain. Around the nesting limit every accepted input
    // must still read back from what it writes, standalone and inside a command.
    std::vector<std::string> layouts;
    // The values straddle the limit of 256 levels. The four shapes differ in how much deeper their
    // written form is than their text, so they reach the limit at different depths.
    for (int depth = 248; depth <= 256; ++depth) {
        layouts.push_back(chainOfSplits(depth, R"({"window":2})"));
        layouts.push_back(chainOfSplits(depth, R"({"terminal":{"command":"zsh"}})"));
        layouts.push_back(panesSplit(depth, R"({"window":3})"));
        layouts.push_back(panesSplit(depth, R"({"tabs":[{"terminal":{"cwd":"/"}}]})"));
    }
    int accepted = 0;
    // The pointer parameter only selects the type to decode; it is passed as null and never
    // dereferenced.
    auto roundTrip = [&accepted]<class T>(const std::string& text, const T*) {
        auto read = decodeJSON<T>(text);
        // A refusal is fine, but only for the nesting; any other error would mean the generated
        // text is wrong.
        if (!read) {
            EXPECT_NE(read.error().message.find("nesting is deeper than 256 levels"),
                      std::string::npos);
            return;
        }
        ++accepted;
        auto written = encodeJSON(*read);
        ASSERT_TRUE(written.ok());
        auto again = decodeJSON<T>(*written);
        ASSERT_TRUE(again.ok()) << again.error().description();
        EXPECT_EQ(*again, *read);
    };
    for (const auto& layout : layouts) {
        std::string spec = R"({"layout":)" + layout + "}";
        roundTrip(spec, static_cast<const ArrangeSpec*>(nullptr));
        // The command wraps the spec in two more objects, so the same layout reaches the limit
        // earlier here than alone.
        roundTrip(R"({"arrange":{"_0":)" + spec + "}}", static_cast<const OrvaneCommand*>(nullptr));
    }
    // Some inputs must pass and some must fail, or the depths above no longer lie on both sides of
    // the limit and the round trip proves little. Nine depths with four shapes, each tried twice,
    // make 72 attempts.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, static_cast<int>(layouts.size() * 2));
}

TEST(ArrangeNode, ResolutionDropsWhatDidNotOpen) {
    using IDs = std::vector<std::optional<uint32_t>>;
    const auto none = std::nullopt;
    // The worked example: a 0.6 split of three items beside a vertical split of two.
    ArrangeNode layout = arrangedHsplit(
        0.6, arrangedTabs({languageApp("A"), languageApp("B"), languageApp("C")}),
        ArrangeNode::split(SplitAxis::vertical, 0.5, arrangedTabs({languageApp("D")}),
                           arrangedTabs({languageApp("E")})));
    struct Case {
        IDs windowIDs;
        std::optional<ArrangedNode> expected;
    };
    // Numbers match the items A to E in reading order. In the first case B and D didn't open, so
    // D's group drops out and the vertical split is replaced by E's tabs. Items beyond the end of
    // the list count as not opened, and surplus numbers such as 6 and 7 are ignored.
    const Case cases[] = {
        {{11, none, 13, none, 15},
         ArrangedNode::split(SplitAxis::horizontal, 0.6, ArrangedNode::tabs({11, 13}),
                             ArrangedNode::tabs({15}))},
        {{none, none, none, none, none}, std::nullopt},
        {{}, std::nullopt},
        {{none, none, none, none, 15}, ArrangedNode::tabs({15})},
        {{none, 7, none}, ArrangedNode::tabs({7})},
        {{1, 2, 3, 4, 5, 6, 7},
         ArrangedNode::split(SplitAxis::horizontal, 0.6, ArrangedNode::tabs({1, 2, 3}),
                             ArrangedNode::split(SplitAxis::vertical, 0.5, ArrangedNode::tabs({4}),
                                                 ArrangedNode::tabs({5})))},
        // A window named twice keeps its first place only; a group left empty drops out.
        {{1, 1, 2, 2, 3},
         ArrangedNode::split(SplitAxis::horizontal, 0.6, ArrangedNode::tabs({1, 2}),
                             ArrangedNode::tabs({3}))},
        {{1, none, none, 1, 1}, ArrangedNode::tabs({1})},
    };
    for (const auto& [windowIDs, expected] : cases) {
        auto resolved = layout.resolved(windowIDs);
        EXPECT_EQ(resolved, expected);
        // Both may be empty, when nothing opened; the flattened list of windows is compared only
        // when there is a tree to flatten.
        if (resolved && expected) {
            EXPECT_EQ(resolved->windowIDs(), expected->windowIDs());
        }
    }
}

TEST(Arrangement, FocusesTheFirstTerminalThatOpenedElseTheFirstWindow) {
    ArrangeNode layout = arrangedHsplit(0.5, arrangedTabs({languageApp("A"), terminal("one")}),
                                        arrangedTabs({terminal("two"), languageApp("B")}));
    using IDs = std::vector<std::optional<uint32_t>>;
    struct Case {
        IDs windowIDs;
        std::optional<uint32_t> focus;
    };
    // The items are an app, two terminals and an app. With the first terminal missing the focus
    // goes to the second, 3; with both missing it goes to the first window that opened, which is
    // 1, or 4 when the first app is missing too.
    const Case cases[] = {
        {{1, 2, 3, 4}, 2},
        {{1, std::nullopt, 3, 4}, 3},
        {{1, std::nullopt, std::nullopt, 4}, 1},
        {{std::nullopt, std::nullopt, std::nullopt, 4}, 4},
    };
    for (const auto& [windowIDs, focus] : cases) {
        auto arrangement = Arrangement::resolved("W", "D", layout, windowIDs);
        ASSERT_TRUE(arrangement.has_value());
        EXPECT_EQ(arrangement->focusWindowID, focus);
        EXPECT_EQ(arrangement->workspaceID, "W");
        EXPECT_EQ(arrangement->displayUUID, "D");
    }
    // With no window opened there is no arrangement at all, rather than one with an empty tree.
    EXPECT_EQ(Arrangement::resolved("W", "D", layout, {}), std::nullopt);
}

}  // namespace
}  // namespace orvane
