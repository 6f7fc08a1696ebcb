/*
 * Checks the JSON edit as a pure step from text to text, without touching a file. editJSON() takes
 * the current text and a direction, and returns the new text, nothing when no change is needed, or
 * a refusal. One table pins down the exact bytes of accepted edits, so layout outside the entry
 * cannot shift unnoticed. Another lists texts that must be refused in both directions, separating
 * those that are not acceptable JSON from those whose entry is not ours.
 */
#include <gtest/gtest.h>

#include <string>

#include "Assistants/AssistantConfig.h"
#include "Codec/JSONReader.h"

namespace orvane {
namespace {

using Refusal = AssistantConfig::Failure;

constexpr const char* helper = "/opt/orvane/orvane-mcp";
const std::string jsonEntry = R"({"command":"\/opt\/orvane\/orvane-mcp","args":[]})";
// Under the root key "mcp" the entry has a type, and its command is an array; there is no "args"
// member. The two shapes are not interchangeable, as the last refusal case shows.
const std::string localEntry = R"({"type":"local","command":["\/opt\/orvane\/orvane-mcp"]})";

// The paths lead nowhere, so these tests can pass only if the edit works from its text alone.
AssistantConfig jsonConfig(std::string key = "mcpServers") {
    return AssistantConfig{"/nonexistent/config.json", "/nonexistent/backups", std::move(key),
                           helper};
}

struct SpliceCase {
    const char* name;
    std::string key;
    bool connect;
    std::string before;
    std::optional<std::string> after;  // nothing: no change needed
};

TEST(AssistantConfigJSON, SplicesOnlyTheEntryAndKeepsEveryOtherByte) {
    const std::string others =
        "{\n  \"mcpServers\": {\n    \"a\": {\"command\": \"x\"},\n"
        "    \"b\": {\"command\": \"y\"}\n  },\n  \"theme\": \"dark\"\n}\n";
    const SpliceCase cases[] = {
        {"empty object", "mcpServers", true, "{}",
         R"({"mcpServers":{"orvane":)" + jsonEntry + "}}"},
        {"white space kept", "mcpServers", true, " \n{ \"theme\" : 1 }\t\n",
         " \n{\"mcpServers\":{\"orvane\":" + jsonEntry + "}, \"theme\" : 1 }\t\n"},
        {"empty root-key object", "servers", true, "{\"servers\": {}}",
         "{\"servers\": {\"orvane\":" + jsonEntry + "}}"},
        {"beside other servers", "mcpServers", true, others,
         "{\n  \"mcpServers\": {\"orvane\":" + jsonEntry +
             ",\n    \"a\": {\"command\": \"x\"},\n    \"b\": {\"command\": \"y\"}\n  },\n"
             "  \"theme\": \"dark\"\n}\n"},
        {"the other entry shape under mcp", "mcp", true, "{}",
         R"({"mcp":{"orvane":)" + localEntry + "}}"},
        {"an escaped root-key name", "mcpServers", true, R"({"mcp\u0053ervers":{}})",
         R"({"mcp\u0053ervers":{"orvane":)" + jsonEntry + "}}"},
        {"identical entry written otherwise", "mcpServers", true,
         "{\"mcpServers\":{\"orvane\": { \"args\": [ ], \"command\": \"/opt/orvane/orvane-mcp\" "
         "}}}",
         std::nullopt},
        {"disconnect the only member", "mcpServers", false,
         "{\"mcpServers\": {\n  \"orvane\": " + jsonEntry + "\n}}", "{\"mcpServers\": {\n  \n}}"},
        {"disconnect the first of several", "mcpServers", false,
         "{\"mcpServers\": {\"orvane\": " + jsonEntry + ",\n  \"a\": 1}}",
         "{\"mcpServers\": {\n  \"a\": 1}}"},
        {"disconnect the last of several", "mcpServers", false,
         "{\"mcpServers\": {\"a\": 1 ,\n  \"orvane\": " + jsonEntry + " }}",
         "{\"mcpServers\": {\"a\": 1  }}"},
        {"disconnect between two", "context_servers", false,
         "{\"context_servers\": {\"a\": 1, \"orvane\": " + jsonEntry + ", \"b\": 2}}",
         "{\"context_servers\": {\"a\": 1,  \"b\": 2}}"},
        {"disconnect without a root key", "mcpServers", false, "{\"theme\": 1}", std::nullopt},
        {"disconnect without an entry", "mcpServers", false, "{\"mcpServers\": {\"a\": 1}}",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto edited = jsonConfig(c.key).editJSON(c.before, c.connect);
        ASSERT_TRUE(edited.ok()) << message(edited.error());
        // Compares optionals, so an edit offered where none is needed fails just as a wrong text
        // does.
        EXPECT_EQ(*edited, c.after);
        if (c.after) {
            // The expected text is parsed too, so a slip with a comma in the table cannot pass as
            // correct output.
            EXPECT_TRUE(JSONDocument::parse(*c.after).ok());
        }
    }
}

TEST(AssistantConfigJSON, WritesTheHelperPathEscaped) {
    // The path holds quotes and a backslash, which would end or corrupt the JSON string if written
    // as they are.
    AssistantConfig config{"/x.json", "/b", "mcpServers", "/Apps/My \"Tools\"\\bin/orvane-mcp"};
    auto edited = config.editJSON("{}", true);
    ASSERT_TRUE(edited.ok());
    EXPECT_EQ(
        **edited,
        R"({"mcpServers":{"orvane":{"command":"\/Apps\/My \"Tools\"\\bin\/orvane-mcp","args":[]}}})");
    // Feeding the result back shows that the comparison uses the decoded path. Comparing escaped
    // with plain text would report a conflict here.
    auto again = config.editJSON(**edited, true);
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again->has_value());
}

std::string nestedArrays(int depth) {
    // Depth counts the arrays below the top-level object: nestedArrays(2) gives {"a":[[]]}, whose
    // inner array sits at depth 2.
    return "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

TEST(AssistantConfigJSON, RefusesWhatItDoesNotFullyUnderstand) {
    struct Case {
        const char* name;
        std::string key;
        std::string text;
        Refusal refusal;
    };
    // A well-formed entry of the right shape whose command is another program, so only the path
    // differs.
    const std::string other = R"({"command":"/usr/bin/other","args":[]})";
    // "invalid" means that the text or its root key cannot be used at all, and "conflict" that the
    // JSON is fine but the "orvane" entry is not exactly ours. An extra "env" member or a single
    // argument is enough for a conflict, since replacing or removing such an entry would lose
    // something a user added.
    const Case cases[] = {
        {"empty file", "mcpServers", "", Refusal::invalid},
        {"top level not an object", "mcpServers", "[]", Refusal::invalid},
        {"line comment", "mcpServers", "{\n// mine\n\"a\": 1}", Refusal::invalid},
        {"block comment", "mcpServers", "{/* mine */}", Refusal::invalid},
        {"trailing comma in an object", "mcpServers", "{\"a\": 1,}", Refusal::invalid},
        {"trailing comma in an array", "mcpServers", "{\"a\": [1,]}", Refusal::invalid},
        {"duplicate top-level key", "mcpServers", "{\"a\": 1, \"a\": 2}", Refusal::invalid},
        {"duplicate key deep down", "mcpServers", "{\"x\": [{\"y\": {\"k\": 1, \"k\": 1}}]}",
         Refusal::invalid},
        {"duplicate written with an escape", "mcpServers",
         R"({"mcpServers": {}, "mcp\u0053ervers": {}})", Refusal::invalid},
        {"value at depth 128", "mcpServers", nestedArrays(128), Refusal::invalid},
        {"trailing bytes", "mcpServers", "{} {}", Refusal::invalid},
        {"root key holds an array", "mcpServers", "{\"mcpServers\": []}", Refusal::invalid},
        {"root key holds null", "mcpServers", "{\"mcpServers\": null}", Refusal::invalid},
        {"entry with an extra member", "mcpServers",
         R"({"mcpServers":{"orvane":{"command":"/opt/orvane/orvane-mcp","args":[],"env":{}}}})",
         Refusal::conflict},
        {"entry of another server", "mcpServers", "{\"mcpServers\":{\"orvane\":" + other + "}}",
         Refusal::conflict},
        {"entry with arguments", "mcpServers",
         R"({"mcpServers":{"orvane":{"command":"/opt/orvane/orvane-mcp","args":["-v"]}}})",
         Refusal::conflict},
        {"entry that is not an object", "mcpServers", R"({"mcpServers":{"orvane":null}})",
         Refusal::conflict},
        {"the other shape under mcp", "mcp", "{\"mcp\":{\"orvane\":" + jsonEntry + "}}",
         Refusal::conflict},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions must refuse: a disconnect may no more delete a foreign entry than a
        // connect may overwrite it.
        for (bool connect : {true, false}) {
            auto edited = jsonConfig(c.key).editJSON(c.text, connect);
            ASSERT_FALSE(edited.ok());
            EXPECT_EQ(edited.error(), c.refusal);
        }
    }
    // The deepest value accepted sits at depth 127.
    auto deepest = jsonConfig().editJSON(nestedArrays(127), true);
    // With the refused depth of 128 above, this fixes the limit from both sides.
    ASSERT_TRUE(deepest.ok());
    EXPECT_TRUE(deepest->has_value());
}

}  // namespace
}  // namespace orvane
