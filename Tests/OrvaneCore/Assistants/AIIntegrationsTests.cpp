/*
 * Checks how assistants are listed, detected, connected, disconnected and undone, using a
 * throwaway directory tree in place of the user's home, program folders and desktop entries. A
 * test lays down files, asks AIIntegrations what it sees, then lets prepare() decide whether an
 * action is refused, needless or possible. A possible action comes back as a callable, and only
 * running it changes the assistant's file. The helpers prepared() and run() turn these stages into
 * short strings, so a failed comparison shows the reason. Connecting needs installHelper() first,
 * because prepare() refuses it while the helper is missing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Assistants/AIIntegrations.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using Action = AIIntegrations::Action;
using Refusal = AssistantConfig::Failure;
using testing::readFileText;
using testing::TemporaryDirectory;
using testing::writeFileText;
namespace fs = std::filesystem;

std::vector<std::string> idsOf(const std::vector<AIClientTool>& clients) {
    std::vector<std::string> ids;
    for (const auto& client : clients) ids.push_back(client.id);
    return ids;
}

// The reference points into the list that allClients() hands out, so that list must outlive the
// call. An unknown id throws, so a mistyped id stops the test instead of checking the wrong row.
const AIClientTool& client(std::string_view id) {
    for (const auto& row : AIIntegrations::allClients()) {
        if (row.id == id) return row;
    }
    throw std::logic_error("no such assistant");
}

class AIIntegrationsTest : public ::testing::Test {
  protected:
    AIIntegrationsTest() {
        // The constructor body runs after the members are set up, so integrations is built before
        // these folders exist. The configuration, data and program folders are left out on
        // purpose: a test that needs one makes it, and until then nothing is there to detect.
        fs::create_directories(environment.home);
        fs::create_directories(environment.executableFolder);
        fs::create_directories(environment.systemRoot);
    }
    void installHelper() {
        // The write relies on the executable folder made by the constructor.
        writeFileText(integrations.mcpBinaryPath(), "#!/bin/sh\n");
        fs::permissions(integrations.mcpBinaryPath(), fs::perms(0755));
    }
    fs::path make(const fs::path& path, bool folder = true) {
        // For a file only the parent folders are made, and the file then gets an empty JSON
        // object, replacing earlier content. The path is returned so that calls can be nested, as
        // the program lambda below does.
        fs::create_directories(folder ? path : path.parent_path());
        if (!folder) writeFileText(path, "{}");
        return path;
    }
    /// "none", "operation" or the failure's text.
    std::string prepared(Action action, std::string_view id) {
        // There are two layers to unwrap: the result says whether the action was refused, and the
        // optional inside says whether there is anything to do. The operation is not run here, so
        // this helper can ask about an action without carrying it out.
        auto operation = integrations.prepare(action, client(id));
        if (!operation.ok()) return description(operation.error());
        return operation->has_value() ? "operation" : "none";
    }
    std::string run(Action action, std::string_view id) {
        auto operation = integrations.prepare(action, client(id));
        if (!operation.ok()) return description(operation.error());
        if (!operation->has_value()) return "none";
        // The first star opens the result, the second the optional, and the parentheses run the
        // operation. A refusal by prepare() and a failure while running both come back as plain
        // text, so a test that must tell them apart calls prepared() as well.
        auto result = (**operation)();
        return result.ok() ? "ok" : description(result.error());
    }

    TemporaryDirectory directory;
    // The paths are built from directory, so it has to be declared above this member. The desktop
    // entry lambda keeps only the fixture pointer and looks at desktopEntries when called, which
    // is why the set may be declared later and why an insert during a test takes effect at once.
    AssistantEnvironment environment = [this] {
        AssistantEnvironment e;
        e.home = directory.path() / "home";
        e.configHome = e.home / ".config";
        e.dataHome = e.home / ".local" / "share";
        e.executableFolder = directory.path() / "bin";
        e.programFolders = {directory.path() / "usr-bin", directory.path() / "local-bin"};
        e.hasDesktopEntry = [this](std::string_view id) { return desktopEntries.contains(id); };
        e.systemRoot = directory.path() / "root";
        return e;
    }();
    // The transparent comparison lets contains() take the string_view passed by the lambda above
    // without building a string.
    std::set<std::string, std::less<>> desktopEntries;
    AIIntegrations integrations{environment};
};

TEST_F(AIIntegrationsTest, ListsTheFourteenAssistantsInOrder) {
    // Vectors are compared, so the order counts as well as the names; the detection results below
    // are expected in this same order.
    EXPECT_EQ(
        idsOf(AIIntegrations::allClients()),
        (std::vector<std::string>{"claude-desktop", "claude-code", "warp", "cursor", "codex",
                                  "vscode", "vscode-insiders", "copilot-cli", "opencode", "zed",
                                  "gemini-cli", "windsurf", "lm-studio", "antigravity"}));
    for (const auto& row : AIIntegrations::allClients()) {
        SCOPED_TRACE(row.id);
        AssistantConfig config = integrations.config(row);
        EXPECT_EQ(row.isTOML, config.isTOML());
        // Each assistant has a backup folder of its own. The undo receipt has one fixed name in
        // that folder, so a shared folder would let an edit for one assistant overwrite the undo
        // of another.
        EXPECT_EQ(config.backups, environment.dataHome / "orvane" / "Assistant Backups" / row.id);
        // The added slash keeps a sibling such as "home2" from passing as a path inside "home".
        EXPECT_TRUE(config.url.string().starts_with(environment.home.string() + "/"));
        EXPECT_EQ(config.binary, (environment.executableFolder / "orvane-mcp").string());
    }
    EXPECT_EQ(integrations.config(client("codex")).url, environment.home / ".codex/config.toml");
    // The files the Linux builds read.
    EXPECT_EQ(integrations.config(client("vscode")).url,
              environment.configHome / "Code/User/mcp.json");
    EXPECT_EQ(integrations.config(client("vscode-insiders")).url,
              environment.configHome / "Code - Insiders/User/mcp.json");
    EXPECT_EQ(integrations.config(client("claude-desktop")).url,
              environment.configHome / "Claude/claude_desktop_config.json");
    EXPECT_EQ(integrations.config(client("zed")).url, environment.configHome / "zed/settings.json");
    // Only the assistant without a Linux build says something about it.
    for (const auto& row : AIIntegrations::allClients())
        EXPECT_EQ(row.detail.empty(), row.id != "claude-desktop") << row.id;
}

TEST_F(AIIntegrationsTest, DetectsAnAssistantByItsFilesItsDesktopEntryOrItsProgram) {
    // The home folder exists but is empty, so merely having a home must not count as a sign of any
    // assistant.
    EXPECT_EQ(idsOf(integrations.detectedClients()), std::vector<std::string>{});

    make(environment.home / ".claude.json", false);
    // Its configuration folder alone does not show VS Code Insiders; its application does.
    make(environment.configHome / "Code - Insiders" / "User");
    // Applications in the other platform's folders are nothing here.
    make(environment.systemRoot / "Applications" / "Zed.app");
    EXPECT_EQ(idsOf(integrations.detectedClients()), std::vector<std::string>{"claude-code"});

    // The desktop entry name differs from the assistant's id: "code-insiders" stands for
    // "vscode-insiders". The plain "Code" folder on the next line is enough for "vscode", unlike
    // the Insiders folder above.
    desktopEntries.insert("code-insiders");
    make(environment.configHome / "Code");
    // A link to something that exists counts; a dangling one does not.
    fs::create_symlink(environment.home / ".claude.json", environment.home / ".cursor");
    fs::create_symlink(environment.home / "gone", environment.home / ".warp");
    // The results follow the order of the full list, not the order in which the traces appeared.
    // "warp" is absent because its link leads to nothing.
    EXPECT_EQ(idsOf(integrations.detectedClients()),
              (std::vector<std::string>{"claude-code", "cursor", "vscode", "vscode-insiders"}));

    // A program on the search path counts when it is an executable file.
    const auto program = [&](const fs::path& path, fs::perms mode) {
        writeFileText(make(path, false), "#!/bin/sh\n");
        fs::permissions(path, mode);
    };
    // This one lies in the second program folder, so the search has to go on after the first
    // folder has no match.
    program(environment.programFolders[1] / "codex", fs::perms(0755));
    // Mode 0644 has no execute bit, so "gemini-cli" must stay out of the result although the file
    // name matches.
    program(environment.programFolders[0] / "gemini", fs::perms(0644));
    make(environment.programFolders[0] / "zed");  // a folder, not a program
    EXPECT_EQ(
        idsOf(integrations.detectedClients()),
        (std::vector<std::string>{"claude-code", "cursor", "codex", "vscode", "vscode-insiders"}));
}

TEST_F(AIIntegrationsTest, ConnectsDisconnectsAndUndoes) {
    installHelper();
    const AIClientTool& opencode = client("opencode");
    EXPECT_FALSE(integrations.isConnected(opencode));
    EXPECT_EQ(prepared(Action::disconnect, "opencode"), "none");
    EXPECT_EQ(run(Action::connect, "opencode"), "ok");
    EXPECT_TRUE(integrations.isConnected(opencode));
    const fs::path file = integrations.config(opencode).url;
    std::string escapedPath;
    // Builds the path as the JSON writer stores it, with each slash escaped: "/tmp/a" becomes
    // "\/tmp\/a". Quotes and backslashes are not handled here, so the temporary path must not
    // contain them.
    for (char c : integrations.mcpBinaryPath().string()) {
        escapedPath += c == '/' ? std::string("\\/") : std::string(1, c);
    }
    EXPECT_EQ(readFileText(file),
              "{\"mcp\":{\"orvane\":{\"type\":\"local\",\"command\":[\"" + escapedPath + "\"]}}}");
    // Connecting again finds the identical entry and offers no operation, so there is no second
    // edit that would replace the undo receipt.
    EXPECT_EQ(prepared(Action::connect, "opencode"), "none");

    const AIClientTool& codex = client("codex");
    make(environment.home / ".codex");
    writeFileText(integrations.config(codex).url, "model = \"o3\"\n");
    EXPECT_EQ(run(Action::connect, "codex"), "ok");
    EXPECT_TRUE(integrations.isConnected(codex));
    EXPECT_EQ(run(Action::disconnect, "codex"), "ok");
    // Adding and then removing the TOML entry must give back the original bytes, including the
    // final line break.
    EXPECT_EQ(readFileText(integrations.config(codex).url), "model = \"o3\"\n");
    // Undo takes back the latest edit, which was the disconnect, so the assistant ends up
    // connected again.
    EXPECT_EQ(run(Action::undo, "codex"), "ok");
    EXPECT_TRUE(integrations.isConnected(codex));

    // The file did not exist before the connect, so undoing it removes the file rather than
    // leaving an empty object. The codex edits in between do not matter, since their receipt lies
    // in another folder.
    EXPECT_EQ(run(Action::undo, "opencode"), "ok");
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(AIIntegrationsTest, ConnectNeedsTheHelperButDisconnectAndUndoDoNot) {
    const std::string missing(description(AIIntegrations::IntegrationError::missingServer));
    EXPECT_EQ(missing, "Cannot find the orvane-mcp executable. Reinstall Tindra and try again.");
    // The missing helper is reported while preparing, so no file is created for an action that
    // cannot succeed.
    EXPECT_EQ(prepared(Action::connect, "cursor"), missing);
    EXPECT_FALSE(fs::exists(integrations.config(client("cursor")).url));

    installHelper();
    EXPECT_EQ(run(Action::connect, "cursor"), "ok");
    fs::remove(integrations.mcpBinaryPath());
    // The entry is recognised by the path it names, not by a file at that path, so a user can
    // still disconnect after the helper is gone.
    EXPECT_EQ(prepared(Action::disconnect, "cursor"), "operation");
    // Undo is always offered; with nothing to undo it fails when run.
    EXPECT_EQ(prepared(Action::undo, "warp"), "operation");
    EXPECT_EQ(run(Action::undo, "warp"), std::string(message(Refusal::backup)));
}

TEST_F(AIIntegrationsTest, AnEntryOfAnotherHelperPathIsAConflict) {
    installHelper();
    ASSERT_EQ(run(Action::connect, "zed"), "ok");
    // The program moved: the entry written earlier names the old place.
    AssistantEnvironment moved = environment;
    moved.executableFolder = directory.path() / "elsewhere";
    // Both objects share one home and so one Zed file; only the helper path they expect differs.
    AIIntegrations after(moved);
    EXPECT_FALSE(after.isConnected(client("zed")));
    const std::string conflict(message(Refusal::conflict));
    // The entry names a helper in "bin" while this object expects one in "elsewhere". It is
    // therefore neither overwritten by connect nor deleted by disconnect.
    for (Action action : {Action::connect, Action::disconnect}) {
        auto operation = after.prepare(action, client("zed"));
        ASSERT_FALSE(operation.ok());
        EXPECT_EQ(description(operation.error()), conflict);
    }
}

TEST_F(AIIntegrationsTest, ALinkedConfigurationIsNeverConnected) {
    installHelper();
    const fs::path file = integrations.config(client("gemini-cli")).url;
    make(file.parent_path());
    writeFileText(directory.path() / "real.json", "{}");
    fs::create_symlink(directory.path() / "real.json", file);
    // The link leads to valid JSON, so the link itself is the only ground for refusal. This call
    // can only answer false; prepare() is what gives the reason.
    EXPECT_FALSE(integrations.isConnected(client("gemini-cli")));
    EXPECT_EQ(prepared(Action::connect, "gemini-cli"), std::string(message(Refusal::unsafe)));
}

}  // namespace
}  // namespace orvane
