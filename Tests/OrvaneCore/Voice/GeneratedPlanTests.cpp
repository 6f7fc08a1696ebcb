// The language model's answer shape: its schema as handed over, decoding with every property
// required and enumerations matched by exact name, and the mapping onto a voice plan.

#include <gtest/gtest.h>

#include "Codec/JSONCodec.h"
#include "Voice/GeneratedPlan.h"

namespace orvane {
namespace {

// Takes the decoding as a success, so the text must be valid JSON. The faulty answers further down
// are faulty in shape only and get past this step.
JSONValue content(std::string_view text) {
    return decodeJSON<JSONValue>(text).value();
}

// As every property is required, the answer uses empty texts and a size of 0 where nothing was
// said. The bottom pane shows this, and the mapping has to turn such fillers into absent values.
constexpr std::string_view arrangeAnswer =
    R"({"action":"arrange","workspace":" Dev ","app":"","name":"","vertical":true,"panes":[)"
    R"({"position":"top","size":70,"items":[{"kind":"url","value":"https://a.example/x",)"
    R"("command":"","folder":"","terminalApp":""}]},)"
    R"({"position":"bottom","size":0,"items":[{"kind":"terminal","value":"","command":"top",)"
    R"("folder":"","terminalApp":""}]}]})";

// The three objects come first in the list, the plan, a pane and an item, followed by the three
// enumerations for action, position and kind. The checks go by index, so moving a schema or a
// property breaks them.
TEST(GeneratedPlan, SchemaListsPropertiesInOrderWithTheirWordingAndLimits) {
    const auto& schemas = GeneratedPlan::schemas();
    ASSERT_EQ(schemas.size(), 6u);
    std::vector<std::string> names;
    for (const auto& property : schemas[0].properties) names.push_back(property.name);
    EXPECT_EQ(names, (std::vector<std::string>{"action", "workspace", "app", "name", "vertical",
                                               "panes"}));
    EXPECT_EQ(schemas[0].properties[2].description,
              "App name for moveApp, pinApp, focusApp, openCentred, floatApp, unfloatApp, else "
              "empty");
    EXPECT_EQ(schemas[0].properties[5].maximumCount, 4);
    // The range begins at 0 because 0 is how an answer leaves the size open; the plan then holds
    // no size for that pane.
    EXPECT_EQ(schemas[1].properties[1].range, (std::pair<int64_t, int64_t>{0, 90}));
    EXPECT_EQ(schemas[1].properties[2].maximumCount, 6);
    EXPECT_EQ(schemas[2].properties[0].description, std::nullopt);
    EXPECT_EQ(schemas[2].properties[4].description,
              "iTerm, Ghostty or Warp only if the user named it, else empty");
    ASSERT_EQ(schemas[3].choices.size(), 16u);
    EXPECT_EQ(schemas[3].choices[8], "openCentred");
    EXPECT_EQ(schemas[3].choices[11], "showOverview");
    EXPECT_EQ(schemas[4].choices,
              (std::vector<std::string>{"none", "left", "right", "top", "bottom"}));
    EXPECT_EQ(schemas[5].choices, (std::vector<std::string>{"app", "url", "terminal"}));
}

TEST(GeneratedPlan, MapsTextsAndSizesAndKeepsWhatWasSaidAsItIs) {
    auto decoded = GeneratedPlan::decode(content(arrangeAnswer), {});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    VoicePlan plan = decoded->plan();
    EXPECT_EQ(plan.action, VoicePlan::Action::arrange);
    // The spaces around the name survive the mapping, which does not trim.
    EXPECT_EQ(plan.workspace, " Dev ");
    EXPECT_EQ(plan.app, std::nullopt);
    EXPECT_EQ(plan.name, std::nullopt);
    EXPECT_TRUE(plan.vertical);
    ASSERT_EQ(plan.panes.size(), 2u);
    EXPECT_EQ(plan.panes[0].size, 70);
    EXPECT_EQ(plan.panes[0].position, VoicePlan::Pane::Position::top);
    EXPECT_EQ(plan.panes[1].size, std::nullopt);
    const VoicePlan::Item& terminal = plan.panes[1].items.at(0);
    EXPECT_EQ(terminal.kind, VoicePlan::Item::Kind::terminal);
    // The value of an item stays an empty text, whereas an empty folder or terminal app becomes an
    // absent value.
    EXPECT_EQ(terminal.value, "");
    EXPECT_EQ(terminal.command, "top");
    EXPECT_EQ(terminal.folder, std::nullopt);
    EXPECT_EQ(terminal.terminalApp, std::nullopt);

    // Encoding gives the same content back, `panes` written even when empty.
    EXPECT_EQ(decoded->generatedContent(), content(arrangeAnswer));
    // A plan with nothing set encodes as "unknown" with empty texts, and no property is left out.
    // The keys are in alphabetical order here because of the chosen style, not in the order of the
    // schema.
    GeneratedPlan bare;
    EXPECT_EQ(encodeJSON(bare.generatedContent(), JSONStyle::compactSorted()).value(),
              R"({"action":"unknown","app":"","name":"","panes":[],"vertical":false,)"
              R"("workspace":""})");
}

TEST(GeneratedPlan, ActionsMatchByNameNotByPosition) {
    // The model's list holds openCentred eighth, the plan's thirteenth.
    for (std::size_t index = 0; index < generatedActionRawValues.size(); ++index) {
        GeneratedPlan generated;
        // The cast relies on the enumerators running from 0 in the order of
        // `generatedActionRawValues`. The mapped action is then compared by name, so a mapping by
        // number would fail wherever the two enumerations differ in order.
        generated.action = static_cast<GeneratedAction>(index);
        EXPECT_EQ(rawValue(generated.plan().action), generatedActionRawValues[index]);
    }
    auto decoded = GeneratedPlan::decode(
        content(R"({"action":"openCentred","workspace":"","app":"Calculator","name":"",)"
                R"("vertical":false,"panes":[]})"),
        {});
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->plan(),
              VoicePlan(VoicePlan::Action::openCentred, std::nullopt, std::string("Calculator")));
}

// The four answers cover an unknown name at the top, one inside a pane, a missing property and a
// wrong type, and the message names the innermost type concerned. The third answer has two faults,
// as "tidy" is no action either, and the missing property is the one reported. Names must match in
// case: "Top" is not "top".
TEST(GeneratedPlan, DecodingFailures) {
    struct Case {
        std::string_view answer;
        std::string message;
    };
    const Case cases[] = {
        {R"({"action":"OpenCentred","workspace":"","app":"","name":"","vertical":false,)"
         R"("panes":[]})",
         R"(Unexpected rawValue "OpenCentred" for GeneratedAction)"},
        {R"({"action":"arrange","workspace":"","app":"","name":"","vertical":false,"panes":[)"
         R"({"position":"Top","size":0,"items":[]}]})",
         R"(Unexpected rawValue "Top" for GeneratedPosition)"},
        {R"({"action":"tidy","workspace":"","app":"","name":"","panes":[]})",
         R"(Missing property "vertical" for GeneratedPlan)"},
        {R"({"action":"arrange","workspace":"","app":"","name":"","vertical":false,"panes":[)"
         R"({"position":"top","size":"big","items":[]}]})",
         R"(Property "size" of GeneratedPane is not an integer)"},
    };
    for (const auto& [answer, message] : cases) {
        // Under 26.0 the error has its message only, without the answer's text.
        auto older = GeneratedPlan::decode(content(answer), SystemVersion{26, 0});
        ASSERT_FALSE(older.ok()) << answer;
        EXPECT_EQ(older.error().description(), message);
        EXPECT_EQ(older.error().rawContent, std::nullopt);
        // From 27 on the error carries the answer's JSON text.
        auto newer = GeneratedPlan::decode(content(answer), SystemVersion{27, 0});
        ASSERT_FALSE(newer.ok());
        EXPECT_EQ(newer.error().description(), message);
        // The expected text is the parsed answer encoded again in compact form, so the check does
        // not depend on how the answer was spaced. The message is the same under both versions.
        EXPECT_EQ(newer.error().rawContent,
                  encodeJSON(content(answer), JSONStyle::compact()).value());
    }
}

}  // namespace
}  // namespace orvane
