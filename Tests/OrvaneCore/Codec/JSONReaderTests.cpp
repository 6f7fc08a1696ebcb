/*
 * Checks that JSON decoded through JSONDocument::parse gives the same model, or the same error, as
 * decoding through nlohmann's tree alone. TextMutator alters encoded states and commands at
 * random, expectSameReading runs both paths over the result, and a Tally records which parser and
 * which outcome came up. The remaining tests take fixed texts for number bounds, repeated keys,
 * lookup order, documents that overlap in one thread, and round trips. Several run the same steps
 * with asTree false and then true, to hold both parsers to one behaviour.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Codec/JSONCodec.h"
#include "Model/OrvaneState.h"
#include "Protocol/IPCResponse.h"
#include "Protocol/OrvaneCommand.h"
#include "TestSupport/SampleCommands.h"
#include "TestSupport/SampleStates.h"

namespace orvane {
namespace {

using nlohmann::json;

/// The reference: the same codec over nlohmann's tree alone.
template <class T>
Result<T, DecodeError> decodeAsTree(const std::string& text) {
    auto document = JSONDocument::parseAsTree(text);
    if (!document) return Failure{document.error()};
    return readJSON<T>(document->root());
}

// A string value standing for a number token written as it is.
const std::string rawMarker = "\x01raw:";

/// Texts that differ from a well-formed encoding in a few places: values of other types and
/// ranges, members dropped, unknown and repeated members, shuffled member order, escaped or
/// raw UTF-8, compact or indented.
class TextMutator {
  public:
    // A fixed seed repeats the same texts from run to run with one standard library. The engine's
    // numbers are set by the standard, but the distributions and std::shuffle may differ between
    // libraries, so another one may test other texts.
    explicit TextMutator(uint32_t seed) : random_(seed) {}

    std::string mutated(const std::string& encoded) {
        // nlohmann's default object sorts its keys, so a text that is not shuffled lists its
        // members alphabetically rather than in the encoder's order.
        json value = json::parse(encoded);
        // Between none and three changes are made, so some texts keep their values and differ only
        // in form. The flags below are drawn anew for each text, which also resets repeats_ after
        // write has cleared it.
        for (int count = pick(4); count > 0; --count) mutateSomewhere(value);
        repeats_ = chance(0.1);
        shuffle_ = chance(0.5);
        asciiOnly_ = chance(0.3);
        pretty_ = chance(0.3);
        std::string text;
        write(value, text, 0);
        return text;
    }

  private:
    // Draws from 0 to bound - 1. The bound must be at least 1, since the distribution needs an
    // ordered range; callers check for an empty container first.
    int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }
    bool chance(double probability) { return std::bernoulli_distribution(probability)(random_); }

    // Numbers and strings each come up a third of the time, a boolean or null a sixth each. The
    // numbers travel as strings behind rawMarker, because a json number would lose its spelling:
    // 1e2 and 100.0 are the same double, and 18446744073709551616 no longer fits an integer.
    // writeString takes the marker off again.
    json interestingValue() {
        static const std::vector<std::string> numbers = {"0",
                                                         "-0",
                                                         "-0.0",
                                                         "42.0",
                                                         "12.5",
                                                         "-1",
                                                         "1e2",
                                                         "1E+2",
                                                         "2147483647",
                                                         "2147483648",
                                                         "-2147483649",
                                                         "4294967295",
                                                         "4294967296",
                                                         "9223372036854775807",
                                                         "-9223372036854775808",
                                                         "18446744073709551615",
                                                         "18446744073709551616",
                                                         "100000000000000000000",
                                                         "-9223372036854775809",
                                                         "1.7976931348623157e308",
                                                         "5e-324",
                                                         "0.1",
                                                         "-391.25"};
        static const std::vector<std::string> strings = {
            "",          "W",          "WS-1",        "tiled",
            "floating",  "vertical",   "document",    "transient",
            "left",      "é",          "日本語",      "😀 smile",
            "tab\there", "quote\"d",   "back\\slash", std::string("nul\0in", 6),
            "\x7f",      "line\nbreak"};
        switch (pick(6)) {
            case 0:
            case 1:
                return rawMarker + numbers[pick(static_cast<int>(numbers.size()))];
            case 2:
            case 3:
                return strings[pick(static_cast<int>(strings.size()))];
            case 4:
                return chance(0.5);
            default:
                return nullptr;
        }
    }

    void mutateSomewhere(json& value) {
        // Walks down from the root, going on with probability 0.85 per level and picking a child
        // at random, until it stops or reaches a scalar or an empty container. It can stop at the
        // root, so the whole text may turn into a single scalar.
        json* node = &value;
        while (!node->empty() && (node->is_object() || node->is_array()) && chance(0.85)) {
            auto it = node->begin();
            std::advance(it, pick(static_cast<int>(node->size())));
            node = &*it;
        }
        // Six times in ten a container is changed in place; otherwise it falls to the last branch
        // and is replaced whole by a scalar. An empty object has nothing to drop, so here it gains
        // a member, and an empty array is always replaced.
        if (node->is_object() && chance(0.6)) {
            if (!node->empty() && chance(0.5)) {
                auto it = node->begin();
                std::advance(it, pick(static_cast<int>(node->size())));
                node->erase(it);
            } else {
                (*node)["futureMember" + std::to_string(pick(3))] =
                    chance(0.5) ? interestingValue()
                                : json{{"deep", json::array({interestingValue()})}};
            }
        } else if (node->is_array() && !node->empty() && chance(0.6)) {
            std::size_t index = static_cast<std::size_t>(pick(static_cast<int>(node->size())));
            if (chance(0.5))
                node->erase(index);
            else
                node->push_back((*node)[index]);
        } else {
            *node = interestingValue();
        }
    }

    void newline(std::string& text, int level) {
        if (!pretty_) return;
        text += '\n';
        text.append(static_cast<std::size_t>(level) * 2, ' ');
    }

    void writeString(const std::string& value, std::string& text) {
        if (value.rfind(rawMarker, 0) == 0) {
            text += value.substr(rawMarker.size());
        } else {
            text += json(value).dump(-1, ' ', asciiOnly_);
        }
    }

    void write(const json& value, std::string& text, int level) {
        if (value.is_object()) {
            std::vector<std::pair<std::string, const json*>> members;
            for (auto it = value.begin(); it != value.end(); ++it)
                members.emplace_back(it.key(), &it.value());
            if (shuffle_) std::shuffle(members.begin(), members.end(), random_);
            // Now and then a member appears twice: the later value must win.
            if (repeats_ && !members.empty() && chance(0.2)) {
                // Cleared at once, so a text repeats at most one member, however deep its objects
                // nest.
                repeats_ = false;
                const auto& repeated =
                    members[static_cast<std::size_t>(pick(static_cast<int>(members.size())))];
                // The copy goes to the front after shuffling, so the genuine value is the later
                // one. Its null pointer makes the loop below write a random value, which may be of
                // a type the field does not accept and must not matter.
                members.insert(members.begin(), {repeated.first, nullptr});
            }
            text += '{';
            for (std::size_t index = 0; index < members.size(); ++index) {
                if (index) text += ',';
                newline(text, level + 1);
                writeString(members[index].first, text);
                text += pretty_ ? ": " : ":";
                if (members[index].second)
                    write(*members[index].second, text, level + 1);
                else
                    write(interestingValue(), text, level + 1);
            }
            if (!members.empty()) newline(text, level);
            text += '}';
        } else if (value.is_array()) {
            text += '[';
            for (std::size_t index = 0; index < value.size(); ++index) {
                if (index) text += ',';
                newline(text, level + 1);
                write(value[index], text, level + 1);
            }
            if (!value.empty()) newline(text, level);
            text += ']';
        } else if (value.is_string()) {
            writeString(value.get_ref<const std::string&>(), text);
        } else {
            text += value.dump();
        }
    }

    std::mt19937 random_;
    bool repeats_ = false;
    bool shuffle_ = false;
    bool asciiOnly_ = false;
    bool pretty_ = false;
};

// Counts over one series of texts: those tried, those parsed without falling back to the tree, and
// those both paths decoded to a value. The test uses them to see that the mix of texts was wide
// enough.
struct Tally {
    int texts = 0;
    int onTape = 0;
    int read = 0;
};

// A fatal assertion leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
// stop as well. The text is parsed once more on its own because the decoded value does not show
// which parser was used.
template <class T>
void expectSameReading(const std::string& text, Tally& tally) {
    ++tally.texts;
    auto document = JSONDocument::parse(text);
    if (document && !document->readAsTree()) ++tally.onTape;
    auto fast = decodeJSON<T>(text);
    auto reference = decodeAsTree<T>(text);
    ASSERT_EQ(fast.ok(), reference.ok()) << text << "\n"
                                         << (fast.ok() ? reference : fast).error().description();
    if (!fast.ok()) {
        EXPECT_EQ(fast.error(), reference.error()) << text;
        return;
    }
    ++tally.read;
    EXPECT_TRUE(*fast == *reference) << text;
    // The encodings are compared too, as equality can pass over a difference: 0.0 == -0.0 holds.
    EXPECT_EQ(*encodeJSON(*fast), *encodeJSON(*reference)) << text;
}

TEST(JSONReader, DecodesGeneratedStatesAndCommandsAsTheTreeReferenceDoes) {
    OrvaneState withTables = testing::largeState(2, 12);
    withTables.setClosedTabSlots(
        {ClosedTabSlot{"b", "t", "WS-0", "K", "D", "P", 2, "N", SplitEdge::top, 0.3, true}});
    withTables.setAppWorkspacePins({AppWorkspacePin{"b", "App", "WS-1"}});
    withTables.setVoiceWords({VoiceWord{"Zed", {"said", "zet"}}});
    withTables.setFrozenHomeWorkspaceIDs({{"D", "WS-1"}});
    withTables.windows.at(withTables.windows.begin()->first).sizeConstraints =
        SizeConstraints{100, std::nullopt, 900.5, std::nullopt};
    const std::vector<std::string> states = {*encodeJSON(testing::singleWindowState()),
                                             *encodeJSON(testing::largeState(3, 30)),
                                             *encodeJSON(withTables)};
    std::vector<std::string> commands;
    for (const auto& command : testing::sampleCommands()) commands.push_back(*encodeJSON(command));

    TextMutator mutator(20261219);
    Tally stateTally;
    for (int round = 0; round < 150; ++round) {
        const std::string& base = states[static_cast<std::size_t>(round) % states.size()];
        ASSERT_NO_FATAL_FAILURE(expectSameReading<OrvaneState>(mutator.mutated(base), stateTally));
    }
    Tally commandTally;
    for (int round = 0; round < 4; ++round) {
        for (const auto& base : commands) {
            ASSERT_NO_FATAL_FAILURE(
                expectSameReading<OrvaneCommand>(mutator.mutated(base), commandTally));
        }
    }
    // Both readers and both outcomes are exercised, or the comparison proves little.
    for (const Tally& tally : {stateTally, commandTally}) {
        // For the 150 state texts this asks for 113 to 149 on the tape and 31 to 149 read. A
        // failure here can mean a poor mix of texts rather than a wrong reader.
        EXPECT_GT(tally.onTape, tally.texts * 3 / 4);
        EXPECT_LT(tally.onTape, tally.texts);
        EXPECT_GT(tally.read, tally.texts / 5);
        EXPECT_LT(tally.read, tally.texts);
    }
}

// The rules the fast parser does not hold by itself, and the failures both share.
TEST(JSONReader, KeepsTheTreeRulesForTextsTheFastParserRefuses) {
    // rest supplies the remaining members of a Rect and closes the object, so a case has only to
    // open it and give x.
    const std::string rest = R"("y":0,"width":1,"height":1})";
    // Nested well past simdjson's default limit of 1024 levels.
    const std::string deep = std::string(2000, '[') + std::string(2000, ']');
    struct Case {
        std::string text;
        std::optional<double> x;  // absent: the text does not read
    };
    // Four texts read: a repeated x, a leading byte order mark, and an ignored member holding an
    // integer beyond 64 bits or deep nesting. The others are refused: a coordinate too large,
    // trailing text, a second document, an array where an object is needed, a lone surrogate, an
    // overlong UTF-8 sequence and a raw control character in a string.
    const Case cases[] = {
        {R"({"x":1,"x":2,)" + rest, 2},
        {"\xEF\xBB\xBF{\"x\":2," + rest, 2},
        {R"({"x":2,"futureMember":100000000000000000000,)" + rest, 2},
        {R"({"x":2,"futureMember":)" + deep + "," + rest, 2},
        // Beyond 64 bits for simdjson, and beyond any coordinate for the geometry check.
        {R"({"x":200000000000000000000,)" + rest, std::nullopt},
        {R"({"x":2,)" + rest + " x", std::nullopt},
        {R"({"x":2,)" + rest + R"({"x":2,)" + rest, std::nullopt},
        {R"([{"x":2,)" + rest + "]", std::nullopt},
        {R"({"x":2,"futureMember":"\ud800",)" + rest, std::nullopt},
        {"{\"x\":2,\"futureMember\":\"\xC0\xAF\"," + rest, std::nullopt},
        {R"({"x":")" + std::string(1, '\x01') + R"(",)" + rest, std::nullopt},
    };
    for (const auto& c : cases) {
        auto fast = decodeJSON<Rect>(c.text);
        ASSERT_EQ(fast.ok(), c.x.has_value()) << c.text;
        EXPECT_EQ(fast, decodeAsTree<Rect>(c.text)) << c.text;
        if (fast.ok()) {
            EXPECT_EQ(fast->x, *c.x) << c.text;
        }
    }
    // The later of two equal keys is the one checked.
    std::string window = *encodeJSON(testing::sampleWindow(42, "U", "W"));
    // Inserting before the last character puts the second pid inside the closing brace. Its value
    // exceeds 64 bits, yet the error must name the field and its 32-bit range.
    auto tooLarge = decodeJSON<WindowRecord>(
        window.insert(window.size() - 1, R"(,"pid":100000000000000000000)"));
    ASSERT_FALSE(tooLarge.ok());
    EXPECT_EQ(tooLarge.error().path, "pid");
    EXPECT_EQ(tooLarge.error().message, "number is outside -2147483648...2147483647");
}

// Integers at and past the bounds of their fields, through both parsers: each holds small
// non-negative integers, large ones and fractions under types of its own.
TEST(JSONReader, IntegersAreCheckedAtTheirBounds) {
    struct Case {
        std::string text;
        std::optional<int64_t> value;  // absent: the text does not read
    };
    // The value counts, not the spelling: 42.0 and 1e2 are whole and read as 42 and 100, while
    // 12.5 has a fraction and is refused. 1e400 lies beyond the range of a double.
    const Case int32Cases[] = {
        {"2147483647", 2147483647},
        {"-2147483648", -2147483648LL},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"42.0", 42},
        {"1e2", 100},
        {"-0", 0},
        {"-0.0", 0},
        {"12.5", std::nullopt},
        {"\"12\"", std::nullopt},
        {"true", std::nullopt},
        {"1e400", std::nullopt},
    };
    const Case uint32Cases[] = {
        {"4294967295", 4294967295LL},   {"4294967296", std::nullopt},
        {"-1", std::nullopt},           {"-0.0", 0},
        {"4294967295.0", 4294967295LL}, {"0.5", std::nullopt},
    };
    // 9223372036854775808 is one past the signed limit but still fits an unsigned 64-bit integer,
    // so the refusal has to come from the field's range, not from the width of the number.
    const Case int64Cases[] = {
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"9.3e18", std::nullopt},
    };
    // The second argument only names the type T. Each text goes through the fast path and the
    // tree, and values are compared as int64_t, which holds the limits of the three types used.
    auto check = [](const auto& cases, auto type) {
        using T = decltype(type);
        for (const auto& c : cases) {
            for (auto decoded : {decodeJSON<T>(c.text), decodeAsTree<T>(c.text)}) {
                ASSERT_EQ(decoded.ok(), c.value.has_value()) << c.text;
                if (decoded.ok()) {
                    EXPECT_EQ(static_cast<int64_t>(*decoded), *c.value) << c.text;
                }
            }
        }
    };
    check(int32Cases, int32_t{});
    check(uint32Cases, uint32_t{});
    check(int64Cases, int64_t{});
    // UINT64_MAX does not fit the int64_t that check compares in, so it is tested apart.
    for (auto decoded : {decodeJSON<uint64_t>("18446744073709551615"),
                         decodeAsTree<uint64_t>("18446744073709551615")}) {
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(*decoded, UINT64_MAX);
    }
    EXPECT_FALSE(decodeJSON<uint64_t>("18446744073709551616").ok());
}

TEST(JSONReader, MembersAndElementsReadInAnyOrder) {
    const std::string text = R"({"a":[10,[20],{"x":30},40],"b":"B","c":null,"d":true})";
    for (bool asTree : {false, true}) {
        auto document = asTree ? JSONDocument::parseAsTree(text) : JSONDocument::parse(text);
        ASSERT_TRUE(document.ok());
        EXPECT_EQ(document->readAsTree(), asTree);
        JSONReader root = document->root();
        // Members are asked for from last to first, since a reader that only moved forward would
        // miss the earlier ones. A null member and a missing one both come back as absent.
        EXPECT_TRUE(root.required("d").boolean());
        EXPECT_EQ(root.required("b").string(), "B");
        EXPECT_FALSE(root.member("c"));
        EXPECT_FALSE(root.member("z"));
        JSONReader array = root.required("a");
        EXPECT_EQ(root.required("b").string(), "B");
        ASSERT_EQ(array.size(), 4u);
        EXPECT_EQ(array.element(3).integer(0, 100), 40);
        EXPECT_EQ(array.element(0).integer(0, 100), 10);
        EXPECT_EQ(array.element(2).required("x").integer(0, 100), 30);
        EXPECT_EQ(array.element(1).element(0).integer(0, 100), 20);
        EXPECT_EQ(array.element(2).required("x").integer(0, 100), 30);
        EXPECT_EQ(array.element(3).integer(0, 100), 40);
        EXPECT_THROW(array.element(4), DecodeFailure);
        // Several members in one walk, asked for out of order, one missing and one null.
        const std::string_view wanted[] = {"d", "z", "a", "c", "b"};
        std::optional<JSONReader> found[5];
        root.members(wanted, 5, found);
        EXPECT_TRUE(found[0] && found[0]->boolean());
        EXPECT_FALSE(found[1]);
        EXPECT_TRUE(found[2] && found[2]->size() == 4u);
        EXPECT_FALSE(found[3]);
        EXPECT_TRUE(found[4] && found[4]->string() == "B");
        EXPECT_THROW(array.members(wanted, 5, found), DecodeFailure);
        std::vector<std::string> keys;
        for (const auto& [key, value] : root.members()) keys.emplace_back(key);
        // Sorted because the order of members() is not part of what is checked; nlohmann's tree
        // lists keys alphabetically. The null member c is listed here, though member gives nothing
        // for it.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c", "d"}));
    }
}

// A thread keeps the tape of its last document for the next one: documents that live at
// once, come one after another or outgrow what is kept each read their own text.
TEST(JSONReader, DocumentsOfOneThreadKeepTheirOwnTexts) {
    const OrvaneState small = testing::singleWindowState();
    const OrvaneState large = testing::largeState(10, 300);  // beyond what a thread keeps
    const OrvaneState medium = testing::largeState(3, 30);
    // The encoded text is a temporary that ends with this statement, so the document must not
    // depend on it when it is read again below.
    auto first = JSONDocument::parse(*encodeJSON(small));
    ASSERT_TRUE(first.ok());
    for (const OrvaneState* state : {&large, &medium, &small, &medium}) {
        auto other = JSONDocument::parse(*encodeJSON(*state));
        ASSERT_TRUE(other.ok());
        EXPECT_FALSE(other->readAsTree());
        EXPECT_EQ(*readJSON<OrvaneState>(other->root()), *state);
        // first stays alive through the loop and is read again after each other document, which
        // would show a tape shared or overwritten between them.
        EXPECT_EQ(*readJSON<OrvaneState>(first->root()), small);
    }
    first = JSONDocument::parse(*encodeJSON(medium));
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(*readJSON<OrvaneState>(first->root()), medium);
}

// The tape reads a repeated key itself, as the tree does: the later value wins, for a lookup
// from anywhere in the object, a record's walk and the list of members.
TEST(JSONReader, ARepeatedKeyHoldsItsLaterValueOnBothParsers) {
    // The later values are 6 for a, null for b and 5 for c. So b counts as absent although it
    // first held 2, and c must not be read as the object it held first.
    const std::string text = R"({"a":1,"b":2,"a":3,"c":{"x":4},"b":null,"c":5,"a":6})";
    for (bool asTree : {false, true}) {
        auto document = asTree ? JSONDocument::parseAsTree(text) : JSONDocument::parse(text);
        ASSERT_TRUE(document.ok());
        EXPECT_EQ(document->readAsTree(), asTree);
        const JSONReader root = document->root();
        EXPECT_EQ(root.required("c").integer(0, 9), 5) << asTree;
        EXPECT_EQ(root.required("a").integer(0, 9), 6) << asTree;  // found before the cursor
        EXPECT_FALSE(root.member("b")) << asTree;
        const std::string_view wanted[] = {"a", "b", "c"};
        std::optional<JSONReader> found[3];
        root.members(wanted, 3, found);
        ASSERT_TRUE(found[0] && found[2]);
        EXPECT_EQ(found[0]->integer(0, 9), 6);
        EXPECT_FALSE(found[1]);
        EXPECT_EQ(found[2]->integer(0, 9), 5);
        std::map<std::string, int64_t> all;
        // emplace reports false for a key seen before, so this fails if a repeated key is listed
        // twice. Null is stored as -1, outside the 0 to 9 that the integers may take.
        for (const auto& [key, value] : root.members())
            EXPECT_TRUE(all.emplace(key, value.isNull() ? -1 : value.integer(0, 9)).second);
        EXPECT_EQ(all, (std::map<std::string, int64_t>{{"a", 6}, {"b", -1}, {"c", 5}}));
    }
    // Through the codec: a record, a map of 20 names and a variant's repeated case.
    std::string map = "{";
    // The names run from k0 to k16 and then k0, k1 and k2 again, which leaves 17 keys; k1 is
    // written with 1 and later with 18.
    for (int i = 0; i < 20; ++i)
        map += "\"k" + std::to_string(i % 17) + "\":" + std::to_string(i) + ",";
    map.back() = '}';
    using Names = std::map<std::string, int64_t>;
    const auto names = decodeJSON<Names>(map);
    ASSERT_TRUE(names.ok());
    EXPECT_EQ(*names, *decodeAsTree<Names>(map));
    EXPECT_EQ(names->size(), 17u);
    EXPECT_EQ(names->at("k1"), 18);
    const std::string rect = R"({"x":1,"y":2,"width":3,"height":4,"x":-1})";
    EXPECT_EQ(decodeJSON<Rect>(rect)->x, -1);
    const std::string command = R"({"closeTab":{"windowID":3},"closeTab":{"windowID":4}})";
    EXPECT_EQ(decodeJSON<OrvaneCommand>(command), decodeAsTree<OrvaneCommand>(command));
    EXPECT_EQ(*decodeJSON<OrvaneCommand>(command), OrvaneCommand{commands::CloseTab{4}});
}

// An answer's state with odd texts reads back to the same model on both parsers, and
// encodes again to the same bytes: what the socket sends is what the client reads.
TEST(JSONReader, OddTextsReadBackToTheSameBytes) {
    OrvaneState state = testing::largeState(2, 12);
    // The texts cover quotes and backslashes, control characters, multi-byte UTF-8 including the
    // line separator U+2028, a long run whose only escape is its last character, and the empty
    // string.
    const std::string odd[] = {R"(say "hi" \ back\slash /)", "tab\tnew\nline\x01\x1f\x7f",
                               "Gr\xC3\xBC\xC3\x9F \xE2\x80\x94 \xF0\x9F\x98\x80 \xE2\x80\xA8",
                               std::string(5000, 'x') + "\"", ""};
    std::vector<uint32_t> ids;
    for (const auto& [id, record] : state.windows) ids.push_back(id);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        WindowRecord& window = state.windows.at(ids[i]);
        window.title = odd[i % std::size(odd)];
        window.appName = odd[(i + 1) % std::size(odd)];
    }
    IPCResponse answer;
    answer.id = "odd \"id\"";
    answer.ok = true;
    answer.state = state;
    JSONStyle socket;
    // The odd texts are valid UTF-8, so replacement must leave them unchanged for the comparisons
    // below to hold.
    socket.replaceInvalidUTF8 = true;
    const std::string text = *answer.encoded(socket);
    for (bool asTree : {false, true}) {
        auto document = asTree ? JSONDocument::parseAsTree(text) : JSONDocument::parse(text);
        ASSERT_TRUE(document.ok());
        EXPECT_EQ(document->readAsTree(), asTree);
        auto read = readJSON<IPCResponse>(document->root());
        ASSERT_TRUE(read.ok()) << read.error().description();
        EXPECT_TRUE(*read == answer);
        EXPECT_EQ(*read->encoded(socket), text);
    }
}

}  // namespace
}  // namespace orvane
