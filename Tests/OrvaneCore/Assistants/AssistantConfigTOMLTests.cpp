/*
 * Checks which edits to a TOML config's text add or remove the "mcp_servers.orvane" table, and
 * which texts are refused. An accepted edit is compared with the exact expected text and then
 * parsed again with toml++, so both the bytes and their meaning are covered. Refused texts are
 * tried in both directions, connect and disconnect, and must fail the same way each time. The last
 * test covers the decoding of a single quoted value.
 */
#include <gtest/gtest.h>

#include <toml++/toml.h>

#include <optional>
#include <string>

#include "Assistants/AssistantConfig.h"

namespace orvane {
namespace {

using Refusal = AssistantConfig::Failure;

constexpr const char* helper = "/opt/orvane/orvane-mcp";
// The exact text a connect appends. Its command repeats `helper`, and the parsed entry is compared
// with `helper`, so the two must change together.
const std::string block = "[mcp_servers.orvane]\ncommand = \"/opt/orvane/orvane-mcp\"\nargs = []\n";

AssistantConfig tomlConfig() {
    // The text to edit is passed to editTOML as an argument, so the tests create nothing at these
    // two paths.
    return AssistantConfig{"/nonexistent/config.toml", "/nonexistent/backups", "mcp_servers",
                           helper};
}

/// The document as an independent TOML parser reads it; nothing when it refuses it.
std::optional<toml::table> parseTOML(const std::string& text) {
    try {
        return toml::parse(text);
    } catch (const toml::parse_error&) {
        // Turning the exception into an empty result lets the caller fail with the offending text
        // in its message.
        return std::nullopt;
    }
}

/// `document` without the table "mcp_servers.orvane" (and without "mcp_servers" when that
/// leaves it empty and `other` has none).
toml::table withoutEntry(toml::table document, const toml::table& other) {
    // The document was taken by value, so erasing here leaves the caller's table as it was. A
    // missing "mcp_servers", or one that isn't a table, gives null and the copy goes back
    // unchanged.
    if (auto* servers = document["mcp_servers"].as_table()) {
        servers->erase("orvane");
        // Connecting to an empty file creates "mcp_servers" only as the parent of the entry.
        // Erasing the entry leaves an empty table that the earlier text never had, and it would
        // make the comparison fail.
        if (servers->empty() && !other.contains("mcp_servers")) document.erase("mcp_servers");
    }
    return document;
}

/// The edit's result read by the independent parser: the entry exactly as registered after
/// a connect, gone after a disconnect, and nothing else changed.
void expectOnlyTheEntryChanged(const std::string& before, const std::string& after, bool connect) {
    auto parsedBefore = parseTOML(before);
    auto parsedAfter = parseTOML(after);
    ASSERT_TRUE(parsedBefore && parsedAfter) << after;
    // `edited` is the side that holds the entry: the later text after a connect, the earlier one
    // before a disconnect. One set of checks then serves both directions.
    const toml::table& edited = connect ? *parsedAfter : *parsedBefore;
    const toml::table& other = connect ? *parsedBefore : *parsedAfter;
    auto* entry = edited["mcp_servers"]["orvane"].as_table();
    ASSERT_NE(entry, nullptr);
    // Together with the checks of "command" and "args", a size of two rules out any further key.
    EXPECT_EQ(entry->size(), 2u);
    EXPECT_EQ((*entry)["command"].value<std::string>(), std::optional<std::string>(helper));
    auto* args = (*entry)["args"].as_array();
    ASSERT_NE(args, nullptr);
    EXPECT_TRUE(args->empty());
    EXPECT_FALSE(other["mcp_servers"]["orvane"]);
    // This compares parsed values, so it doesn't notice lost comments or changed line endings. The
    // exact text comparison in the calling test covers those.
    EXPECT_EQ(withoutEntry(edited, other), other);
}

struct EditCase {
    const char* name;
    bool connect;
    std::string before;
    std::optional<std::string> after;  // nothing: no change needed
};

TEST(AssistantConfigTOML, EditsOnlyItsOwnLines) {
    const std::string crlfEntry =
        "model = \"o3\"\r\n[mcp_servers.orvane]\r\ncommand = "
        "\"/opt/orvane/orvane-mcp\"\r\nargs = []\r\n[other]\r\nx = 1\r\n";
    // A connect puts `block` at the end, after a line feed if the last line lacks one, and the
    // block keeps plain line feeds even in a CRLF file. A disconnect takes out the header, command
    // and args lines but keeps comments and blank lines found between them.
    const EditCase cases[] = {
        {"empty file", true, "", block},
        {"last line without a line feed", true, "model = \"o3\"", "model = \"o3\"\n" + block},
        {"last line with a line feed", true, "model = \"o3\"\n", "model = \"o3\"\n" + block},
        {"beside other servers, CRLF file", true,
         "[mcp_servers.other]\r\ncommand = 'x' # theirs\r\n",
         "[mcp_servers.other]\r\ncommand = 'x' # theirs\r\n" + block},
        {"values of the subset", true,
         "a = 15\nb = -3\nc = true\nd = [\"x\", 'y z']\ne = [ ]\nf = \"q\\\"#\" # c\n",
         "a = 15\nb = -3\nc = true\nd = [\"x\", 'y z']\ne = [ ]\nf = \"q\\\"#\" # c\n" + block},
        {"already connected", true, "x = 1\n" + block, std::nullopt},
        {"disconnect keeps CR on every kept line", false, crlfEntry,
         "model = \"o3\"\r\n[other]\r\nx = 1\r\n"},
        {"disconnect at the end without a line feed", false,
         "x = 1\n[mcp_servers.orvane]\ncommand = \"/opt/orvane/orvane-mcp\"\nargs = []", "x = 1\n"},
        {"disconnect a spaced header", false,
         "[ mcp_servers . orvane ]\ncommand = '/opt/orvane/orvane-mcp'\nargs = [ ]\n", ""},
        {"disconnect keeps comment lines of the table", false,
         "[mcp_servers.orvane]\n# started by Tindra\ncommand = \"/opt/orvane/orvane-mcp\"\n\n"
         "args = []\n[mcp_servers.other]\ncommand = \"x\"\n",
         "# started by Tindra\n\n[mcp_servers.other]\ncommand = \"x\"\n"},
        {"disconnect without an entry", false, "x = 1\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto edited = tomlConfig().editTOML(c.before, c.connect);
        ASSERT_TRUE(edited.ok()) << message(edited.error());
        // An empty optional and an empty string are different results. Disconnecting the spaced
        // header leaves "", which is an edit, while disconnecting from "x = 1" gives nothing
        // because there was no entry.
        EXPECT_EQ(*edited, c.after);
        if (c.after) expectOnlyTheEntryChanged(c.before, *c.after, c.connect);
    }
}

TEST(AssistantConfigTOML, RefusesWhatItDoesNotFullyUnderstand) {
    // Header, command and args joined in this order are the registered entry. The conflict cases
    // below each depart from it in one place.
    const std::string entry = "[mcp_servers.orvane]\n";
    const std::string command = "command = \"/opt/orvane/orvane-mcp\"\n";
    const std::string args = "args = []\n";
    struct Case {
        const char* name;
        std::string text;
        Refusal refusal;
    };
    // `invalid` covers broken text and also correct TOML outside the accepted subset, such as a
    // float or a dotted key. `conflict` means the entry's table was found but differs from what a
    // connect writes. In the case that isn't UTF-8, \xC3 opens a two-byte sequence and \x28 can't
    // continue it.
    const Case cases[] = {
        {"float", "a = 1.5\n", Refusal::invalid},
        {"plus sign", "a = +15\n", Refusal::invalid},
        {"leading zero", "a = 015\n", Refusal::invalid},
        {"negative zero", "a = -0\n", Refusal::invalid},
        {"date", "a = 1979-05-27\n", Refusal::invalid},
        {"dotted key", "a.b = 1\n", Refusal::invalid},
        {"quoted key", "\"a\" = 1\n", Refusal::invalid},
        {"inline table", "a = { x = 1 }\n", Refusal::invalid},
        {"nested array", "a = [[\"x\"]]\n", Refusal::invalid},
        {"array with a trailing comma", "a = [\"x\",]\n", Refusal::invalid},
        {"array of numbers", "a = [1, 2]\n", Refusal::invalid},
        {"string with a comma in an array", "a = ['y,z']\n", Refusal::invalid},
        {"multi-line string", "a = \"\"\"x\"\"\"\n", Refusal::invalid},
        {"unterminated string", "a = \"x\n", Refusal::invalid},
        {"escape TOML and JSON read differently", "a = \"\\u00e9\"\n", Refusal::invalid},
        {"array of tables", "[[servers]]\n", Refusal::invalid},
        {"quoted table name", "[\"a\"]\n", Refusal::invalid},
        {"empty table name part", "[a..b]\n", Refusal::invalid},
        {"header without its bracket", "[a\n", Refusal::invalid},
        {"line without a value", "just words\n", Refusal::invalid},
        {"duplicate table", "[a]\n[a]\n", Refusal::invalid},
        {"duplicate key", "a = 1\na = 2\n", Refusal::invalid},
        {"lone carriage return", "a = 1\rb = 2\n", Refusal::invalid},
        {"control character", "a = \"\x01\"\n", Refusal::invalid},
        {"delete character", "a = 1 #\x7f\n", Refusal::invalid},
        {"not UTF-8", "a = \"\xC3\x28\"\n", Refusal::invalid},
        {"root key named like the servers' table", "mcp_servers = 1\n", Refusal::invalid},
        {"key named like the entry", "[mcp_servers]\norvane = 1\n", Refusal::invalid},
        {"key clashing with a later table", "a = 1\n[a.b]\n", Refusal::invalid},
        {"header with a comment", "[mcp_servers.orvane] # mine\n" + command + args,
         Refusal::conflict},
        {"entry line with a comment", entry + command + "args = [] # none\n", Refusal::conflict},
        {"sub-table of the entry", entry + command + args + "[mcp_servers.orvane.env]\n",
         Refusal::conflict},
        {"no args line", entry + command, Refusal::conflict},
        {"another command", entry + "command = \"/usr/bin/other\"\n" + args, Refusal::conflict},
        {"command not a string", entry + "command = 5\n" + args, Refusal::conflict},
        {"arguments", entry + command + "args = [\"-v\"]\n", Refusal::conflict},
        {"an extra key", entry + command + args + "env = \"x\"\n", Refusal::conflict},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A disconnect must refuse as strictly as a connect. Otherwise it could delete a table to
        // which someone had added, say, an "env" key.
        for (bool connect : {true, false}) {
            auto edited = tomlConfig().editTOML(c.text, connect);
            ASSERT_FALSE(edited.ok());
            EXPECT_EQ(edited.error(), c.refusal);
        }
    }
}

TEST(AssistantConfigTOML, ReadsStringsOfBothKinds) {
    // Single quotes make a literal string, so the backslash and the t stay two characters and
    // don't become a tab.
    EXPECT_EQ(AssistantConfig::tomlString("'C:\\tmp'"), "C:\\tmp");
    // Double quotes decode escapes, so the result is three characters with a tab in the middle.
    EXPECT_EQ(AssistantConfig::tomlString("\"a\\tb\""), "a\tb");
    EXPECT_EQ(AssistantConfig::tomlString("''"), "");
    // The inner quote would already end the literal string, leaving text behind it.
    EXPECT_EQ(AssistantConfig::tomlString("'it's'"), std::nullopt);
    // JSON knows the escape \/ but TOML doesn't, so the value is refused.
    EXPECT_EQ(AssistantConfig::tomlString("\"a\\/b\""), std::nullopt);
    // A lone quote is both the first and the last character, yet it must not count as a closed
    // string.
    EXPECT_EQ(AssistantConfig::tomlString("\""), std::nullopt);
}

}  // namespace
}  // namespace orvane
