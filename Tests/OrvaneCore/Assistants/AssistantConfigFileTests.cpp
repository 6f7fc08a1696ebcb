/*
 * Checks what AssistantConfig decides from the file on disk before anything is written. prepare()
 * looks at the file and returns an edit holding the text before and after, nothing when no change
 * is needed, or an error. connected() judges the same file and reports yes, no or an error. The
 * cases cover a missing file, our own entry, unsuitable kinds of file, an edit that would not read
 * back and errors passed on from the system.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "Assistants/AssistantConfig.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using Refusal = AssistantConfig::Failure;
using testing::TemporaryDirectory;
using testing::writeFileText;

const std::string entry = R"({"command":"\/opt\/orvane\/orvane-mcp","args":[]})";

/// "true", "false" or the failure's text.
std::string outcome(const Result<bool, AssistantConfig::Error>& connected) {
    if (!connected.ok()) return description(connected.error());
    return *connected ? "true" : "false";
}

const std::string invalidText(message(Refusal::invalid));
const std::string unsafeText(message(Refusal::unsafe));

class AssistantConfigFile : public ::testing::Test {
  protected:
    TemporaryDirectory directory;
    // The directory member must come first because both paths are built from it. Neither the
    // assistant folder nor the backups folder exists yet, so each test starts with a missing file.
    AssistantConfig config{directory.path() / "assistant" / "config.json",
                           directory.path() / "backups", "mcpServers", "/opt/orvane/orvane-mcp"};
};

TEST_F(AssistantConfigFile, AMissingFileIsCreatedByConnectAndLeftAloneByDisconnect) {
    auto connect = config.prepare(true);
    ASSERT_TRUE(connect.ok());
    ASSERT_TRUE(connect->has_value());
    // An absent "before" means that there was no file. It is not the same as an empty file, which
    // is refused as invalid further down.
    EXPECT_EQ((*connect)->before, std::nullopt);
    EXPECT_EQ((*connect)->after, R"({"mcpServers":{"orvane":)" + entry + "}}");

    auto disconnect = config.prepare(false);
    ASSERT_TRUE(disconnect.ok());
    EXPECT_FALSE(disconnect->has_value());
    EXPECT_EQ(outcome(config.connected()), "false");

    AssistantConfig toml = config;
    // Changing the key alone switches the output to TOML, though the file name still ends in
    // ".json": the key decides the format.
    toml.key = "mcp_servers";
    auto created = toml.prepare(true);
    ASSERT_TRUE(created.ok() && created->has_value());
    // The header with its line break is exactly 21 characters long, so a new file must start with
    // it, without a blank line before it.
    EXPECT_EQ((*created)->after.substr(0, 21), "[mcp_servers.orvane]\n");
}

TEST_F(AssistantConfigFile, ReportsConnectedOnlyForOurExactEntry) {
    std::filesystem::create_directories(config.url.parent_path());
    const std::string connected = "{\"mcpServers\": {\"orvane\": " + entry + "}}";
    writeFileText(config.url, connected);
    EXPECT_EQ(outcome(config.connected()), "true");
    auto again = config.prepare(true);
    ASSERT_TRUE(again.ok());
    // Success without an edit means that the wanted state is already there.
    EXPECT_FALSE(again->has_value());
    auto disconnect = config.prepare(false);
    ASSERT_TRUE(disconnect.ok() && disconnect->has_value());
    EXPECT_EQ((*disconnect)->before, connected);
    // Only the entry goes. The emptied root object and the space after its colon stay as they
    // were.
    EXPECT_EQ((*disconnect)->after, "{\"mcpServers\": {}}");

    writeFileText(config.url, "{\"mcpServers\": {}}");
    EXPECT_EQ(outcome(config.connected()), "false");
    writeFileText(config.url, "");
    EXPECT_EQ(outcome(config.connected()), invalidText);
    // An empty file is not treated like a missing one: connect refuses it instead of filling it.
    EXPECT_EQ(config.prepare(true).error(), AssistantConfig::Error(Refusal::invalid));
}

TEST_F(AssistantConfigFile, RefusesAnythingButARegularFileWithOneLink) {
    std::filesystem::create_directories(config.url.parent_path());
    const auto real = directory.path() / "real.json";
    writeFileText(real, "{}");
    std::filesystem::create_symlink(real, config.url);
    EXPECT_EQ(outcome(config.connected()), unsafeText);
    EXPECT_EQ(config.prepare(true).error(), AssistantConfig::Error(Refusal::unsafe));

    std::filesystem::remove(config.url);
    // A hard link looks like a regular file, so only its link count, now 2, gives it away.
    std::filesystem::create_hard_link(real, config.url);
    EXPECT_EQ(config.prepare(true).error(), AssistantConfig::Error(Refusal::unsafe));

    std::filesystem::remove(config.url);
    std::filesystem::create_directory(config.url);
    EXPECT_EQ(config.prepare(false).error(), AssistantConfig::Error(Refusal::unsafe));
}

TEST_F(AssistantConfigFile, RefusesAnEditItCouldNotReadBack) {
    // A helper path that is not UTF-8 would be written raw into a JSON file that no strict
    // reader accepts; the second run of the edit catches it before anything is written.
    AssistantConfig broken = config;
    // The byte 0xFF never occurs in valid UTF-8.
    broken.binary = "/opt/\xFF/orvane-mcp";
    EXPECT_EQ(broken.prepare(true).error(), AssistantConfig::Error(Refusal::invalid));
}

TEST_F(AssistantConfigFile, PassesSystemErrorsOn) {
    // A file in place of the folder: the look fails with ENOTDIR.
    writeFileText(directory.path() / "assistant", "");
    // ENOTDIR must not be mistaken for a missing file, or prepare() would offer to create one
    // where no folder can hold it.
    auto prepared = config.prepare(true);
    ASSERT_FALSE(prepared.ok());
    // The error is a variant: either one of our refusals or a FileError carrying the system's
    // code.
    auto* error = std::get_if<FileError>(&prepared.error());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, ENOTDIR);
}

}  // namespace
}  // namespace orvane
