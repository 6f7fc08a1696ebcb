/*
 * Pins down the JSON form of the model, from whole states to single records. Most tests encode a
 * sample value, change or inspect the text, and decode it again, comparing values, member names or
 * the path of the failure. Optional members are left out when unset, maps keyed by window number
 * become flat arrays, and a pane node is an object with one known member. The failure tests cover
 * wrong types, ranges, nesting depth and invalid text, which must give errors rather than altered
 * values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "Codec/JSONCodec.h"
#include "Model/OrvaneState.h"
#include "TestSupport/SampleStates.h"

namespace orvane {
namespace {

using testing::singleWindowState;

// A set drops the written order, so callers check only which members are present.
std::set<std::string> memberNames(const JSONReader& object) {
    std::set<std::string> names;
    for (const auto& [name, value] : object.members()) names.emplace(name);
    return names;
}

// Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value. A
// failed encoding is reported and gives an empty string, so the error result is never
// dereferenced.
template <class T>
std::string encoded(const T& value, JSONStyle style = JSONStyle::compactSorted()) {
    auto text = encodeJSON(value, style);
    EXPECT_TRUE(text.ok()) << text.error().message;
    return text.ok() ? *text : std::string();
}

// Needs a T that can be default constructed, since that is what a failed decoding returns after it
// has been reported.
template <class T>
T roundTrip(const T& value) {
    auto back = decodeJSON<T>(encoded(value));
    EXPECT_TRUE(back.ok()) << back.error().description();
    return back.ok() ? *back : T{};
}

TEST(ModelJSON, WorkedExampleHasExactlyTheDocumentedMembers) {
    OrvaneState state = singleWindowState();
    auto document = JSONDocument::parse(encoded(state, JSONStyle::prettySorted()));
    ASSERT_TRUE(document.ok());
    JSONReader root = document->root();
    EXPECT_EQ(memberNames(root),
              (std::set<std::string>{"activeWorkspaceID", "workspaces", "displays",
                                     "pinnedDisplayUUIDs", "windows", "checkpointFrozen"}));

    JSONReader workspace = root.required("workspaces").element(0);
    EXPECT_EQ(memberNames(workspace), (std::set<std::string>{"id", "name", "layoutsByTopology"}));
    // The layouts are nested under a topology key and a display UUID. With the single display U
    // both keys read "U".
    JSONReader layout = workspace.required("layoutsByTopology").required("U").required("U");
    EXPECT_EQ(memberNames(layout),
              (std::set<std::string>{"mode", "rootPane", "floatingFrames", "activePaneID"}));
    EXPECT_EQ(layout.required("mode").string(), "tiled");
    EXPECT_EQ(layout.required("floatingFrames").size(), 0u);
    JSONReader leaf = layout.required("rootPane").required("leaf");
    EXPECT_EQ(memberNames(layout.required("rootPane")), std::set<std::string>{"leaf"});
    EXPECT_EQ(leaf.required("windowIDs").element(0).unsignedInteger(UINT32_MAX), 42u);

    // The window map is a flat array of number and record in turn, so one window makes two
    // elements and its record is element 1.
    JSONReader windows = root.required("windows");
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows.element(0).unsignedInteger(UINT32_MAX), 42u);
    // Unset optional members, such as sizeConstraints and minimized, must be absent from the text
    // and not written as null.
    EXPECT_EQ(
        memberNames(windows.element(1)),
        (std::set<std::string>{"id", "pid", "bundleID", "appName", "title", "frame", "displayUUID",
                               "workspaceID", "pinnedAllWorkspaces", "isFloating", "kind"}));
    EXPECT_FALSE(root.required("checkpointFrozen").boolean());

    EXPECT_EQ(roundTrip(state), state);

    state.windows[42].setMinimized(true);
    auto minimised = JSONDocument::parse(encoded(state));
    EXPECT_TRUE(minimised->root().required("windows").element(1).required("minimized").boolean());
    // Clearing the flag removes the member instead of storing false, so the text matches that of a
    // state that was never minimised.
    state.windows[42].setMinimized(false);
    EXPECT_EQ(encoded(state), encoded(singleWindowState()));
}

TEST(ModelJSON, EveryStyleReadsBackToTheSameState) {
    // The side tables are filled so that their members are written and read back in each style.
    OrvaneState state = testing::largeState(3, 30);
    state.setClosedTabSlots(
        {ClosedTabSlot{"b", "t", "WS-0", "K", "D", "P", 2, "N", SplitEdge::top, 0.3, true}});
    state.setAppWorkspacePins({AppWorkspacePin{"b", "App", "WS-1"}});
    state.setVoiceWords({VoiceWord{"Zed", {"said", "zet"}}});
    state.setFloatingApps({FloatingApp{"f", "Floaty"}});
    state.setExpectedCentrings({FloatExpectation{"c"}});
    state.setFrozenHomeWorkspaceIDs({{"D", "WS-2"}});
    state.pinnedDisplayUUIDs = {"D"};
    // Sets two of the four limits, so that set and unset ones pass through the same record.
    state.windows.at(state.windows.begin()->first).sizeConstraints =
        SizeConstraints{100, std::nullopt, 900.5, std::nullopt};
    for (JSONStyle style : {JSONStyle::compact(), JSONStyle::compactSorted(),
                            JSONStyle::prettySorted(), JSONStyle{true, false, false}}) {
        auto text = encodeJSON(state, style);
        ASSERT_TRUE(text.ok());
        auto back = decodeJSON<OrvaneState>(*text);
        ASSERT_TRUE(back.ok()) << back.error().description();
        EXPECT_EQ(*back, state);
    }
}

TEST(ModelJSON, SortedKeysAreInByteOrderAndPrettyIsIndented) {
    // Sorted style orders the members by name, compact style keeps x, y, width, height. Whole
    // doubles are written with ".0".
    std::string text = encoded(Rect{1, 2, 3, 4}, JSONStyle::compactSorted());
    EXPECT_EQ(text, R"({"height":4.0,"width":3.0,"x":1.0,"y":2.0})");
    EXPECT_EQ(encoded(Rect{1, 2, 3, 4}, JSONStyle::compact()),
              R"({"x":1.0,"y":2.0,"width":3.0,"height":4.0})");
    EXPECT_NE(encoded(Rect{}, JSONStyle::prettySorted()).find("\n  \"height\""), std::string::npos);
}

TEST(ModelJSON, NonFiniteNumbersFailTheWholeEncoding) {
    // JSON has no form for NaN or infinity, so a single bad coordinate fails the encoding of the
    // whole state.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        OrvaneState state = singleWindowState();
        state.windows[42].frame.width = bad;
        EXPECT_FALSE(encodeJSON(state).ok());
    }
}

// Reads of a window object that differ from a good one in one member.
TEST(ModelJSON, WindowRecordReadFailuresAndTolerances) {
    const std::string good = encoded(singleWindowState().windows[42]);
    auto with = [&](const std::string& member) {  // replaces or adds one member: the later one wins
        std::string text = good;
        // Inserts before the closing brace: {"pid":1} becomes {"pid":1,"pid":12.5}. The leading
        // comma is valid because the good record is not empty.
        text.insert(text.size() - 1, "," + member);
        return text;
    };
    struct Case {
        std::string text;
        bool reads;
        // Dotted path of the member that failed, compared only when the read fails.
        std::string failingPath;
    };
    // Integers may be written as 42.0 but not 12.5, and must fit their type: 2147483648 is one too
    // many for pid, while 4294967295 is the largest window number. Null is accepted for optional
    // members such as documentPath but not for title, and unknown members are skipped.
    const Case cases[] = {
        {with(R"("title":null)"), false, "title"},
        {with(R"("pid":12.5)"), false, "pid"},
        {with(R"("pid":"12")"), false, "pid"},
        {with(R"("pid":true)"), false, "pid"},
        {with(R"("pid":2147483648)"), false, "pid"},
        {with(R"("ownerWindowID":-1)"), false, "ownerWindowID"},
        {with(R"("ownerWindowID":4294967296)"), false, "ownerWindowID"},
        {with(R"("ownerWindowID":4294967295)"), true, ""},
        {with(R"("pid":42.0)"), true, ""},
        {with(R"("kind":"Document")"), false, "kind"},
        {with(R"("isFloating":1)"), false, "isFloating"},
        {with(R"("documentPath":null)"), true, ""},
        {with(R"("futureMember":{"deep":[1,2]})"), true, ""},
        {with(R"("frame":{"x":0,"y":0,"width":1e2,"height":-0.5})"), true, ""},
        {with(R"("frame":{"x":0,"y":0,"width":1})"), false, "frame.height"},
        // Geometry must be readable: within a thousand million points either way.
        {with(R"("frame":{"x":-1e9,"y":1e9,"width":0,"height":0})"), true, ""},
        {with(R"("frame":{"x":1.7e308,"y":0,"width":1,"height":1})"), false, "frame.x"},
        {with(R"("frame":{"x":0,"y":0,"width":1,"height":-1.7e308})"), false, "frame.height"},
        {with(R"("frame":{"x":0,"y":-1000000000.5,"width":1,"height":1})"), false, "frame.y"},
        {with(R"("sizeConstraints":{"maxWidth":1e308})"), false, "sizeConstraints.maxWidth"},
        {with(R"("sizeConstraints":{"minHeight":null})"), true, ""},
    };
    for (const auto& c : cases) {
        auto result = decodeJSON<WindowRecord>(c.text);
        EXPECT_EQ(result.ok(), c.reads) << c.text;
        if (!result.ok()) {
            EXPECT_EQ(result.error().path, c.failingPath) << c.text;
        }
    }
    auto tolerant = decodeJSON<WindowRecord>(with(R"("documentPath":null,"pid":42.0)"));
    ASSERT_TRUE(tolerant.ok());
    EXPECT_EQ(tolerant->pid, 42);
    // A null was read as absent, so encoding the record again leaves the member out.
    EXPECT_EQ(encoded(*tolerant).find("documentPath"), std::string::npos);
}

TEST(ModelJSON, StoredFalseFlagsAndExplicitEmptyTablesSurviveARoundTrip) {
    WindowRecord record = singleWindowState().windows[42];
    // Inserts right after the opening brace. A stored false is kept apart from an absent flag:
    // both read as not minimised, yet the records are unequal and the false is written back.
    auto decoded = decodeJSON<WindowRecord>(encoded(record).insert(1, R"("minimized":false,)"));
    ASSERT_TRUE(decoded.ok());
    EXPECT_FALSE(decoded->isMinimized());
    EXPECT_NE(*decoded, record);
    EXPECT_NE(encoded(*decoded).find(R"("minimized":false)"), std::string::npos);

    std::string stateText = encoded(singleWindowState());
    // An empty table in the text likewise stays present, and differs from no table at all.
    auto withEmpty = decodeJSON<OrvaneState>(stateText.insert(1, R"("closedSlots":[],)"));
    ASSERT_TRUE(withEmpty.ok());
    EXPECT_TRUE(withEmpty->closedSlots.has_value());
    EXPECT_NE(encoded(*withEmpty).find(R"("closedSlots":[])"), std::string::npos);
    // The setter turns an empty list into an absent table, which restores equality with the
    // untouched state.
    withEmpty->setClosedTabSlots({});
    EXPECT_EQ(*withEmpty, singleWindowState());
    EXPECT_EQ(encoded(*withEmpty).find("closedSlots"), std::string::npos);
}

TEST(ModelJSON, WindowNumberMapsAreFlatAlternatingArrays) {
    const std::string rect = R"({"x":0,"y":0,"width":1,"height":1})";
    const std::string rect2 = R"({"x":5,"y":0,"width":1,"height":1})";
    auto layout = [&](const std::string& frames) {
        return decodeJSON<DisplayLayout>(R"({"mode":"floating","floatingFrames":)" + frames + "}");
    };
    // The array must hold pairs, so a key without a value fails, as do an object and a negative
    // window number.
    EXPECT_FALSE(layout("[42]").ok());
    EXPECT_FALSE(layout("{}").ok());
    EXPECT_FALSE(layout("[-1," + rect + "]").ok());
    // When a window number is repeated the later frame wins: x is 5, from the second rectangle.
    auto repeated = layout("[42," + rect + ",42," + rect2 + "]");
    ASSERT_TRUE(repeated.ok());
    ASSERT_EQ(repeated->floatingFrames.size(), 1u);
    EXPECT_EQ(repeated->floatingFrames.at(42).x, 5);
    EXPECT_TRUE(layout("[]").ok());
    EXPECT_FALSE(decodeJSON<DisplayLayout>(R"({"mode":"floating"})").ok());
    EXPECT_FALSE(decodeJSON<DisplayLayout>(R"({"mode":"Tiled","floatingFrames":[]})").ok());

    // The pinned displays are a set, so a repeated UUID collapses to one entry without an error.
    auto state = decodeJSON<OrvaneState>(
        R"({"activeWorkspaceID":"W","workspaces":[],"displays":[],"pinnedDisplayUUIDs":["A","A"],)"
        R"("windows":[],"checkpointFrozen":false})");
    ASSERT_TRUE(state.ok());
    EXPECT_EQ(state->pinnedDisplayUUIDs, std::set<std::string>{"A"});
}

TEST(ModelJSON, PaneTreeIsAOneMemberVariant) {
    // Holds a member without its surrounding braces, so that it can be joined with others below.
    // The activeIndex of 3 on an empty leaf is kept as read, and so is the split ratio of 2.
    const std::string leaf = R"("leaf":{"id":"P","windowIDs":[],"activeIndex":3})";
    const std::string split = R"("split":{"id":"S","axis":"vertical","ratio":2,"first":{)" + leaf +
                              R"(},"second":{)" + leaf + "}}";
    const std::string message = "Invalid number of keys found, expected one.";
    // Two known members, none at all, a wrongly cased name and an unknown name all fail with the
    // same message.
    for (const std::string& bad :
         {"{" + leaf + "," + split + "}", std::string("{}"),
          std::string(R"({"Leaf":{"id":"P","windowIDs":[],"activeIndex":0}})"),
          std::string(R"({"other":1})")}) {
        auto result = decodeJSON<PaneNode>(bad);
        ASSERT_FALSE(result.ok()) << bad;
        EXPECT_EQ(result.error().message, message);
    }
    // An unknown member beside exactly one known member is tolerated, but it is not written back.
    auto extra = decodeJSON<PaneNode>("{" + leaf + R"(,"note":true})");
    ASSERT_TRUE(extra.ok());
    EXPECT_EQ(*extra, PaneNode::leaf("P", {}, 3));
    EXPECT_EQ(encoded(*extra, JSONStyle::compact()), "{" + leaf + "}");

    auto tree = decodeJSON<PaneNode>("{" + split + "}");
    ASSERT_TRUE(tree.ok());
    EXPECT_EQ(tree->asSplit().ratio, 2);
    EXPECT_EQ(roundTrip(*tree), *tree);

    auto nested =
        decodeJSON<PaneNode>(R"({"split":{"id":"S","axis":"vertical","ratio":0.5,"first":{},)"
                             R"("second":{)" +
                             leaf + "}}}");
    ASSERT_FALSE(nested.ok());
    EXPECT_EQ(nested.error().message, message);
    // The path leads to the nested node that failed, not to the root.
    EXPECT_EQ(nested.error().path, "split.first");
}

TEST(ModelJSON, DeeplyNestedInputFailsInsteadOfExhaustingTheStack) {
    // Each level opens two objects, the node and its split body, and so needs two closing braces.
    // "first" is placed last so that the next level can simply be appended.
    auto nestedTree = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += R"({"split":{"id":"S","axis":"vertical","ratio":0.5,"second":)"
                    R"({"leaf":{"id":"L","windowIDs":[],"activeIndex":0}},"first":)";
        text += R"({"leaf":{"id":"L","windowIDs":[],"activeIndex":0}})";
        for (int i = 0; i < depth; ++i) text += "}}";
        return text;
    };
    // Fifty levels must still read. Five thousand must come back as an error about nesting,
    // because unbounded recursion could overflow the stack.
    EXPECT_TRUE(decodeJSON<PaneNode>(nestedTree(50)).ok());
    auto deep = decodeJSON<PaneNode>(nestedTree(5000));
    ASSERT_FALSE(deep.ok());
    EXPECT_NE(deep.error().message.find("nesting"), std::string::npos);
}

TEST(ModelJSON, SideTableRecords) {
    // The four optional values are unset, so seven of the eleven members are written.
    ClosedTabSlot slot{"b", "t",          "W",          "K",          "D",         "P",
                       1,   std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    auto document = JSONDocument::parse(encoded(slot));
    EXPECT_EQ(memberNames(document->root()).size(), 7u);
    EXPECT_EQ(roundTrip(slot), slot);

    std::string text = encoded(slot);
    // Drops the closing brace and appends one more member with a new brace. Edge names are case
    // sensitive.
    EXPECT_FALSE(
        decodeJSON<ClosedTabSlot>(text.substr(0, text.size() - 1) + R"(,"edge":"Left"})").ok());
    EXPECT_TRUE(
        decodeJSON<ClosedTabSlot>(text.substr(0, text.size() - 1) + R"(,"edge":"left"})").ok());
    // All six strings are there but the number is not, so the read fails.
    EXPECT_FALSE(decodeJSON<ClosedTabSlot>(
                     R"({"bundleID":"b","title":"t","workspaceID":"W","topologyKey":"K",)"
                     R"("displayUUID":"D","paneID":"P"})")
                     .ok());
    EXPECT_FALSE(decodeJSON<AppWorkspacePin>(R"({"bundleID":"b","workspaceID":"W"})").ok());
    auto expectation = decodeJSON<FloatExpectation>(R"({"bundleID":"x","other":1})");
    ASSERT_TRUE(expectation.ok());
    EXPECT_EQ(expectation->bundleID, "x");
    EXPECT_FALSE(decodeJSON<VoiceWord>(R"({"text":"x"})").ok());

    // Differs from the slot in its title as well, to show that withNeighbour takes over the
    // neighbour's pane and edge but keeps the slot's own title.
    ClosedTabSlot neighbour = slot;
    neighbour.neighbourPaneID = "N";
    neighbour.edge = SplitEdge::bottom;
    neighbour.ratio = 0.25;
    neighbour.title = "other";
    ClosedTabSlot joined = slot.withNeighbour(neighbour);
    EXPECT_EQ(joined.title, "t");
    EXPECT_EQ(joined.neighbourPaneID, "N");
    EXPECT_EQ(joined.edge, SplitEdge::bottom);
}

TEST(ModelJSON, MalformedTextIsAReadFailure) {
    // Covers an unfinished object, an array where an object is expected, and the byte 0xFF, which
    // cannot occur in UTF-8.
    EXPECT_FALSE(decodeJSON<Rect>("{").ok());
    EXPECT_FALSE(decodeJSON<Rect>("[1,2]").ok());
    EXPECT_FALSE(decodeJSON<std::string>("\"\xff\"").ok());
    auto badText = encodeJSON(std::string("\xff"));
    EXPECT_FALSE(badText.ok());
    // With the third flag set, the invalid byte is replaced by U+FFFD, whose UTF-8 bytes are EF BF
    // BD, where the default style fails.
    auto replaced = encodeJSON(std::string("a\xff"), JSONStyle{false, false, true});
    ASSERT_TRUE(replaced.ok());
    EXPECT_EQ(*replaced, "\"a\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace orvane
