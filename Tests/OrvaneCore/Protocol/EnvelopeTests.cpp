/*
 * Covers what surrounds a command on its way between client and server: the JSON of requests,
 * responses and layout violations, and the paths where data, preferences and the socket live. The
 * JSON tests compare exact texts as well as decoded values, so a changed member order or number
 * format shows up. The path tests change process-wide environment variables through a scoped
 * helper that restores them, and therefore must not run beside other threads that read the
 * environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "Codec/JSONCodec.h"
#include "Protocol/IPCRequest.h"
#include "Protocol/IPCResponse.h"
#include "Protocol/OrvanePaths.h"
#include "Socket/UnixSocketAddress.h"
#include "Socket/UnixSocketServer.h"
#include "TestSupport/SampleStates.h"

namespace orvane {
namespace {

TEST(IPCResponseJSON, AbsentFieldsAreLeftOutAndNullReadsAsAbsent) {
    IPCResponse bare;
    bare.id = "r1";
    bare.ok = true;
    EXPECT_EQ(*encodeJSON(bare), R"({"id":"r1","ok":true})");
    // A null counts as absent and an unknown member is skipped, so the result equals the bare
    // response. The id and the ok flag have no default: leaving out either one fails the read.
    auto withNull = decodeJSON<IPCResponse>(R"({"id":"r1","ok":true,"error":null,"extra":[1]})");
    ASSERT_TRUE(withNull.ok());
    EXPECT_EQ(*withNull, bare);
    EXPECT_FALSE(decodeJSON<IPCResponse>(R"({"id":"r1"})").ok());
    EXPECT_FALSE(decodeJSON<IPCResponse>(R"({"ok":true})").ok());
}

TEST(IPCResponseJSON, FullResponseReadsBackEqual) {
    // Fills every optional member, so none can be lost unnoticed on the way. The last one is text
    // that is itself JSON, and its quotes must be escaped instead of being written as a nested
    // object.
    IPCResponse full{"r2",
                     false,
                     "Window not found: 9",
                     testing::singleWindowState(),
                     std::vector<std::string>{"A", "B"},
                     "0.1.0",
                     std::vector<ReconcileViolation>{{9, ReconcileViolation::Kind::activeTabHidden,
                                                      Rect{1, 2, 3, 4}, std::nullopt}},
                     R"({"nested":"json"})"};
    auto text = encodeJSON(full);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text->find('\n'), std::string::npos);
    auto decoded = decodeJSON<IPCResponse>(*text);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description();
    EXPECT_EQ(*decoded, full);
}

TEST(IPCResponseJSON, AnAnswerWithTheSharedTextOfItsStateEncodesAsOneWithout) {
    // Every answer of one model version shares the text the first one rendered; each is
    // written exactly as if it had been encoded alone, in every style.
    IPCResponse first;
    first.id = "a";
    first.ok = true;
    first.state = testing::singleWindowState();
    first.version = "0.1.0";
    first.renderedState = std::make_shared<RenderedState>();
    // Copies the shared pointer, not the rendered text, so both answers use one RenderedState.
    IPCResponse second = first;
    second.id = "b";
    second.message = "moved";
    IPCResponse plain = second;
    plain.renderedState = nullptr;
    EXPECT_EQ(second, plain) << "the shared text is no part of the content";
    JSONStyle socket;
    socket.replaceInvalidUTF8 = true;
    // The socket style comes first, so any text it leaves in the shared object is already there
    // when the other styles run. They must still produce their own layout.
    for (const JSONStyle& style : {socket, JSONStyle::compact(), JSONStyle::prettySorted()}) {
        for (const IPCResponse* answer : {&first, &second}) {
            IPCResponse alone = *answer;
            alone.renderedState = nullptr;
            EXPECT_EQ(*answer->encoded(style), *encodeJSON(alone, style));
        }
    }
    const std::string* text = first.renderedState->text(*first.state);
    ASSERT_NE(text, nullptr);
    // The shared text is in the socket style, which is why a pretty-printed answer cannot simply
    // take it over.
    EXPECT_EQ(*text, *encodeJSON(*first.state, socket));
    // Compares addresses: the second answer must get the very same string object, not an equal
    // copy.
    EXPECT_EQ(second.renderedState->text(*second.state), text) << "rendered once";
}

TEST(IPCRequestJSON, RequiresAStringIDAndACommand) {
    auto request =
        decodeJSON<IPCRequest>(R"({"id":"x","command":{"closeTab":{"windowID":3}},"more":1})");
    ASSERT_TRUE(request.ok());
    EXPECT_EQ(*request, (IPCRequest{"x", commands::CloseTab{3}}));
    EXPECT_FALSE(decodeJSON<IPCRequest>(R"({"command":{"ping":{}}})").ok());
    // A number is not converted to a string ID.
    EXPECT_FALSE(decodeJSON<IPCRequest>(R"({"id":1,"command":{"ping":{}}})").ok());
    EXPECT_FALSE(decodeJSON<IPCRequest>(R"({"id":"x"})").ok());
    // A command without fields still writes an empty object.
    EXPECT_EQ(*encodeJSON(IPCRequest{"x", commands::Ping{}}),
              R"({"id":"x","command":{"ping":{}}})");
}

TEST(ReconcileViolationJSON, OptionalFramesAndKinds) {
    ReconcileViolation hidden{5, ReconcileViolation::Kind::foreignWorkspaceVisible, std::nullopt,
                              Rect{0, 0, 9, 9}};
    auto text = encodeJSON(hidden);
    ASSERT_TRUE(text.ok());
    // The absent expected frame is left out, and whole coordinates keep a decimal part, as in 9.0.
    EXPECT_EQ(
        *text,
        R"({"windowID":5,"kind":"foreignWorkspaceVisible","actual":{"x":0.0,"y":0.0,"width":9.0,"height":9.0}})");
    EXPECT_EQ(*decodeJSON<ReconcileViolation>(*text), hidden);
    // An unknown kind fails the read instead of falling back to some default.
    EXPECT_FALSE(decodeJSON<ReconcileViolation>(R"({"windowID":5,"kind":"misplaced"})").ok());
    EXPECT_FALSE(decodeJSON<ReconcileViolation>(R"({"kind":"activeTabHidden"})").ok());
}

/// Sets or clears environment variables for one test and puts them back afterwards.
class ScopedEnvironment {
  public:
    void set(const char* name, std::optional<std::string> value) {
        // Only the first change of a name records its old value. In a loop that sets the same
        // variable for each case, a later call would otherwise save the test's own value and
        // restore that.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // Copied at once, because the pointer from getenv may become invalid when the variable
            // is changed. An unset variable is kept apart from one that is set but empty.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Runs on an early return from a failed assertion too, so later tests in the process see the
    // original environment.
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(OrvanePaths, EnvironmentDecidesTheDataDirectoryAndTheSocket) {
    struct Case {
        const char* what;
        // These stand for XDG_DATA_HOME, ORVANE_DATA_DIR and ORVANE_SOCKET in that order; nullopt
        // means unset.
        std::optional<std::string> dataHome, dataDir, socket;
        std::filesystem::path expectedDataDir;
        std::string expectedSocket;
    };
    const auto here = std::filesystem::current_path();
    // An empty value counts as unset. A relative XDG_DATA_HOME is ignored, but a relative
    // ORVANE_DATA_DIR is resolved against the current directory, with "~" as an ordinary folder
    // name. Only the XDG folder gets "orvane" appended: "/data/t/" leads to "/data/t/orvane",
    // while "/var/tmp/orv" is used as it stands.
    const Case cases[] = {
        {"nothing set", std::nullopt, std::nullopt, std::nullopt,
         "/home/tester/.local/share/orvane", "/home/tester/.local/share/orvane/orvane.sock"},
        {"XDG_DATA_HOME set", "/data/t/", std::nullopt, std::nullopt, "/data/t/orvane",
         "/data/t/orvane/orvane.sock"},
        {"XDG_DATA_HOME empty", "", std::nullopt, std::nullopt, "/home/tester/.local/share/orvane",
         "/home/tester/.local/share/orvane/orvane.sock"},
        {"XDG_DATA_HOME relative", "share", std::nullopt, std::nullopt,
         "/home/tester/.local/share/orvane", "/home/tester/.local/share/orvane/orvane.sock"},
        {"ORVANE_DATA_DIR wins", "/data/t", "/var/tmp/orv", std::nullopt, "/var/tmp/orv",
         "/var/tmp/orv/orvane.sock"},
        {"ORVANE_SOCKET empty", std::nullopt, "/var/tmp/orv", "", "/var/tmp/orv",
         "/var/tmp/orv/orvane.sock"},
        {"ORVANE_SOCKET wins", "/data/t", "/var/tmp/orv", "/run/x.sock", "/var/tmp/orv",
         "/run/x.sock"},
        {"a tilde is no home", std::nullopt, "~/data", std::nullopt, here / "~/data",
         (here / "~/data/orvane.sock").string()},
        {"ORVANE_DATA_DIR empty", std::nullopt, "", std::nullopt,
         "/home/tester/.local/share/orvane", "/home/tester/.local/share/orvane/orvane.sock"},
    };
    ScopedEnvironment environment;
    environment.set("HOME", "/home/tester");
    for (const auto& c : cases) {
        // All three are set or cleared for every case, so nothing carries over from the case
        // before or from the caller's shell.
        environment.set("XDG_DATA_HOME", c.dataHome);
        environment.set("ORVANE_DATA_DIR", c.dataDir);
        environment.set("ORVANE_SOCKET", c.socket);
        EXPECT_EQ(OrvanePaths::defaultDataDir(), c.expectedDataDir) << c.what;
        EXPECT_EQ(OrvanePaths::defaultSocketPath(), c.expectedSocket) << c.what;
    }
}

TEST(OrvanePaths, PreferencesLiveInTheConfigurationFolder) {
    ScopedEnvironment environment;
    environment.set("HOME", "/home/tester/");
    environment.set("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(OrvanePaths::configHome(), "/home/tester/.config");
    environment.set("XDG_CONFIG_HOME", "conf");
    EXPECT_EQ(OrvanePaths::configHome(), "/home/tester/.config");
    // An absolute value is returned unchanged, without a folder for the app.
    environment.set("XDG_CONFIG_HOME", "/etc/t");
    EXPECT_EQ(OrvanePaths::configHome(), "/etc/t");
}

TEST(OrvanePaths, ASocketBeyondTheLimitUnderALongDataHomeIsRefusedByTheServer) {
    ScopedEnvironment environment;
    // Either override would take the place of the path built from XDG_DATA_HOME, and the length
    // below would mean nothing.
    environment.set("ORVANE_DATA_DIR", std::nullopt);
    environment.set("ORVANE_SOCKET", std::nullopt);
    const std::string suffix = "/orvane/orvane.sock";
    // The longest data home whose socket still fits, and one byte more.
    const std::string fits =
        "/" + std::string(UnixSocketAddress::maxPathBytes - suffix.size() - 1, 'd');
    environment.set("XDG_DATA_HOME", fits);
    EXPECT_EQ(OrvanePaths::defaultSocketPath().size(), UnixSocketAddress::maxPathBytes);
    EXPECT_TRUE(UnixSocketAddress::make(OrvanePaths::defaultSocketPath()));

    environment.set("XDG_DATA_HOME", fits + "d");
    // The path itself is still returned in full; the refusal comes from the address and the
    // server.
    const auto socket = OrvanePaths::defaultSocketPath();
    EXPECT_FALSE(UnixSocketAddress::make(socket));
    // Building the server with such a path is allowed, and only start reports the error. The
    // handler is just there to complete the constructor call.
    UnixSocketServer server(socket, [](const IPCRequest&) { return IPCResponse{}; });
    auto started = server.start();
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(UnixSocketServer::describe(started.error()), "Socket path too long: " + socket);
}

TEST(OrvanePaths, VersionComesFromTheBuild) {
    EXPECT_EQ(OrvanePaths::appVersion(), ORVANE_VERSION);
}

}  // namespace
}  // namespace orvane
