/*
 * Pins down how tool arguments held as JSON are read into typed values, and when a tool refuses
 * them before building an action. Table rows carry JSON text that argumentX or objectOf decodes
 * into arguments, and describe flattens each read into one string, so values and error messages
 * share a single comparison. The tool case adds the presence check that runs ahead of the build
 * callback, and the last case reads a whole nested layout out of the same arguments. Expected
 * messages are compared in full, so rewording an error means changing the rows here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <variant>

#include "AI/ArrangeSpec.h"
#include "AITools/AITool.h"
#include "Codec/JSONCodec.h"

namespace orvane {
namespace {

/// The arguments {"x": <valueJSON>}.
AIToolArguments argumentX(const std::string& valueJSON) {
    auto value = decodeJSON<JSONValue>(valueJSON);
    // A failed EXPECT lets the test go on, so the next line substitutes a default JSONValue
    // instead of dereferencing a failed result.
    EXPECT_TRUE(value.ok()) << valueJSON;
    return AIToolArguments{{{"x", value.ok() ? *value : JSONValue()}}};
}

// Decodes text into an argument object. Whatever fails to decode, or decodes to something other
// than an object, comes back as an empty object, so callers can use the result without a check.
JSONValue::Object objectOf(const std::string& json) {
    auto value = decodeJSON<JSONValue>(json);
    EXPECT_TRUE(value.ok()) << json;
    const auto* object = value.ok() ? value->getIf<JSONValue::Object>() : nullptr;
    return object ? *object : JSONValue::Object{};
}

// Turns a read into text: a failure becomes its message behind "error: ", a success its value.
// std::to_string prints a double with six decimals, which is why 7 read as a number is expected as
// "7.000000".
template <class T>
std::string describe(const Result<T, AIToolError>& result) {
    if (!result) return "error: " + result.error().message;
    // The branch has to be chosen at compile time, because std::to_string has no overload taking a
    // std::string.
    if constexpr (std::is_same_v<T, std::string>)
        return *result;
    else
        return std::to_string(*result);
}

// A JSON number loses its fraction before the 32-bit range is checked, so -0.5 becomes 0 and
// 4294967295.5 still fits, while 4294967296 is refused. Text is stricter: an optional sign and
// digits only, with no spaces, point or exponent, and its value must lie in the same range.
TEST(AIToolArguments, WindowIDReadsNumbersAndPlainDigits) {
    struct Case {
        const char* json;
        std::string expected;
    };
    const std::string refused = "error: x must be a window id";
    const Case cases[] = {
        {"42", "42"},
        {"42.9", "42"},
        {R"("42")", "42"},
        {R"("+42")", "42"},
        {R"("-0")", "0"},
        {"-0.5", "0"},
        {R"("4294967295")", "4294967295"},
        {"4294967295", "4294967295"},
        {"true", "1"},
        {"false", "0"},
        {R"("-5")", refused},
        {R"(" 1")", refused},
        {R"("1 ")", refused},
        {R"("1.5")", refused},
        {R"("1e3")", refused},
        {R"("")", refused},
        {R"("+")", refused},
        {R"("4294967296")", refused},
        {R"("99999999999999999999")", refused},
        {"4294967296", refused},
        {"4294967295.5", "4294967295"},
        {"-1", refused},
        {"1e300", refused},
        {"18446744073709551615", refused},
        {"null", refused},
        {"[1]", refused},
    };
    for (const auto& [json, expected] : cases)
        EXPECT_EQ(describe(argumentX(json).windowID("x")), expected) << json;
}

// The integer and number reads refuse text even when it holds digits, while the string read
// accepts numbers and booleans by writing them out. The large rows sit at the signed 64-bit limit:
// 9223372036854775807 survives as an integer and as text but rounds up to 9223372036854775808 as a
// double, and one more is no longer an integer.
TEST(AIToolArguments, IntegerNumberAndStringReads) {
    struct Case {
        const char* json;
        std::string integer, number, string;
    };
    const Case cases[] = {
        {"7", "7", "7.000000", "7"},
        {"2.9", "2", "2.900000", "2.9"},
        {"-2.9", "-2", "-2.900000", "-2.9"},
        {"1.5e3", "1500", "1500.000000", "1500"},
        {"true", "1", "1.000000", "1"},
        {"false", "0", "0.000000", "0"},
        {R"("3")", "error: x must be an integer", "error: x must be a number", "3"},
        {"9223372036854775807", "9223372036854775807", "9223372036854775808.000000",
         "9223372036854775807"},
        {"9223372036854775808", "error: x must be an integer", "9223372036854775808.000000",
         "9223372036854775808"},
        {"-9.3e18", "error: x must be an integer", "-9300000000000000000.000000",
         "-9300000000000000000"},
        {"[1]", "error: x must be an integer", "error: x must be a number",
         "error: x must be a string"},
        {"null", "error: x must be an integer", "error: x must be a number",
         "error: x must be a string"},
    };
    for (const auto& [json, integer, number, string] : cases) {
        // One arguments value serves all three reads, so a row shows how the same JSON fares under
        // each of them.
        AIToolArguments arguments = argumentX(json);
        EXPECT_EQ(describe(arguments.integer("x")), integer) << json;
        EXPECT_EQ(describe(arguments.number("x")), number) << json;
        EXPECT_EQ(describe(arguments.string("x")), string) << json;
    }
    // An absent key gives the same message as a value of the wrong kind.
    EXPECT_EQ(describe(AIToolArguments{}.string("name")), "error: name must be a string");
}

TEST(AIToolArguments, NonFiniteNumbersAreRefusedNotCast) {
    // Casting NaN, an infinity or any out-of-range double to an integer type is undefined
    // behaviour in C++, so the reads must reject these before converting.
    for (double number : {std::nan(""), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()}) {
        // Built straight from a double, since JSON text has no spelling for these values.
        AIToolArguments arguments{{{"x", JSONValue(number)}}};
        EXPECT_EQ(describe(arguments.windowID("x")), "error: x must be a window id");
        EXPECT_EQ(describe(arguments.integer("x")), "error: x must be an integer");
        EXPECT_EQ(arguments.optionalInteger("x"), std::nullopt);
    }
}

TEST(AIToolArguments, OptionalReadsAndBooleansNeverFail) {
    EXPECT_EQ(argumentX("[1]").optionalString("x"), std::nullopt);
    EXPECT_EQ(argumentX("null").optionalString("x"), std::nullopt);
    EXPECT_EQ(argumentX("12").optionalString("x"), "12");
    EXPECT_EQ(AIToolArguments{}.optionalString("x"), std::nullopt);
    // Text gives no value here, just as the required integer read refuses it; 2.9 below is still
    // cut to 2.
    EXPECT_EQ(argumentX(R"("3")").optionalInteger("x"), std::nullopt);
    EXPECT_EQ(argumentX("2.9").optionalInteger("x"), 2);
    EXPECT_EQ(argumentX("null").optionalInteger("x"), std::nullopt);

    struct Case {
        const char* json;
        bool whenDefaultTrue, whenDefaultFalse;
    };
    // Reading each value under both defaults shows who decided. Equal columns mean the value did,
    // as with 2 giving true twice; true then false means the default was returned, as for null, an
    // object and even the text "false".
    const Case cases[] = {
        {"true", true, true},       {"false", false, false}, {"0", false, false},
        {"2", true, true},          {"0.0", false, false},   {R"("false")", true, false},
        {R"("true")", true, false}, {"null", true, false},   {"{}", true, false},
    };
    for (const auto& [json, whenTrue, whenFalse] : cases) {
        EXPECT_EQ(argumentX(json).boolean("x", true), whenTrue) << json;
        EXPECT_EQ(argumentX(json).boolean("x", false), whenFalse) << json;
    }
    EXPECT_TRUE(AIToolArguments{}.boolean("x", true));
}

TEST(AITool, RequiredParametersAreCheckedInOrderBeforeBuilding) {
    int builds = 0;
    // The callback counts its runs through a reference, which lets the test tell a refusal by the
    // presence check from one made by the build itself.
    AITool tool{"t",
                "",
                {{"target", AIToolParameter::Kind::string, "", true},
                 {"extra", AIToolParameter::Kind::string, "", false},
                 {"name", AIToolParameter::Kind::string, "", true}},
                [&builds](const AIToolArguments& arguments) -> Result<AIToolAction, AIToolError> {
                    ++builds;
                    auto target = arguments.string("target");
                    if (!target) return Failure{target.error()};
                    return AIToolAction::command(commands::SwitchWorkspace{*target});
                }};
    auto failure = [&](const std::string& json) {
        auto action = tool.action(objectOf(json));
        return action ? std::string("ok") : action.error().message;
    };
    // Both required parameters are absent, and the one declared first is named. The optional
    // "extra" is never reported.
    EXPECT_EQ(failure("{}"), "Missing target");
    EXPECT_EQ(failure(R"({"target":null,"name":"n"})"), "Missing target");
    EXPECT_EQ(failure(R"({"target":"W"})"), "Missing name");
    EXPECT_EQ(failure(R"({"target":"W","name":null})"), "Missing name");
    // All four refusals above came from the presence check, so the callback has not run yet.
    EXPECT_EQ(builds, 0);
    // Types are the build's to check: it reports them after the presence check passed.
    EXPECT_EQ(failure(R"({"target":[],"name":"n","unknown":1})"), "target must be a string");
    // A number satisfies the presence check for "name" although it is declared as a string,
    // because this callback reads only "target".
    EXPECT_EQ(*tool.action(objectOf(R"({"target":"W","name":1})")),
              AIToolAction::command(commands::SwitchWorkspace{"W"}));
    // One run ended in the type error for target, the other in the command.
    EXPECT_EQ(builds, 2);
}

TEST(AIToolArguments, DecodedReadsTheLayoutGivenAsObjectOrAsText) {
    const char* layout =
        R"({"split":"vertical","ratio":70,"first":{"app":"A"},"second":{"url":"https://x.y"}})";
    auto asObject =
        AIToolArguments{objectOf(std::string(R"({"workspace":"Dev","layout":)") + layout + "}")}
            .decoded<ArrangeSpec>();
    ASSERT_TRUE(asObject.ok()) << asObject.error().message;
    // Here the layout is a string holding JSON, and the extra key "other" must not disturb the
    // decoding.
    AIToolArguments asTextArguments{{{"workspace", "Dev"}, {"layout", layout}, {"other", 5}}};
    auto asText = asTextArguments.decoded<ArrangeSpec>();
    ASSERT_TRUE(asText.ok()) << asText.error().message;
    EXPECT_EQ(*asText, *asObject);
    EXPECT_EQ(asText->workspace, "Dev");

    struct Case {
        std::string arguments, message;
    };
    // Reading errors carry the prefix "invalid layout: " and a dotted path with zero-based
    // indexes, so panes.1.app is the app of the second pane. In the "diagonal" row the split is
    // reported although both children are empty too. Text that is not JSON is reported as a layout
    // that is no object.
    const Case cases[] = {
        {R"({"layout":"{not json"})", "invalid layout: layout: expected an object"},
        {R"({"layout":{"split":"vertical","panes":[{"app":"A"},{"app":5}]}})",
         "invalid layout: layout.panes.1.app: expected a string"},
        {R"({"layout":{"split":"vertical","panes":[{"app":"A"},{"tabs":[{"app":"B"},{}]}]}})",
         "invalid layout: layout.panes.1.tabs.1: an item needs app, url, terminal or window"},
        {R"({"layout":{"split":"diagonal","first":{},"second":{}}})",
         "invalid layout: layout.split: split is horizontal or vertical"},
        {R"({"workspace":"W"})", "invalid layout: layout: required key is missing or null"},
        // Sizes leaving no room are the language's own refusal, not a reading error.
        {R"({"layout":{"split":"vertical","panes":[{"app":"A","size":1},{"app":"B"}]}})",
         "pane sizes leave no room for the panes without a size"},
    };
    for (const auto& [arguments, message] : cases) {
        auto spec = AIToolArguments{objectOf(arguments)}.decoded<ArrangeSpec>();
        ASSERT_FALSE(spec.ok()) << arguments;
        EXPECT_EQ(spec.error().message, message) << arguments;
    }
}

}  // namespace
}  // namespace orvane
