#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "Codec/JSONCodec.h"
#include "Protocol/IPCRequest.h"
#include "Protocol/IPCResponse.h"
#include "Protocol/OrvanePaths.h"
#include "TestSupport/SampleStates.h"

namespace orvane {
namespace {

TEST(IPCResponseJSON, AbsentFieldsAreLeftOutAndNullReadsAsAbsent) {
    IPCResponse bare;
    bare.id = "r1";
    bare.ok = true;
    EXPECT_EQ(*encodeJSON(bare), R"({"id":"r1","ok":true})");
    auto withNull = decodeJSON<IPCResponse>(R"({"id":"r1","ok":true,"error":null,"extra":[1]})");
    ASSERT_TRUE(withNull.ok());
    EXPECT_EQ(*withNull, bare);
    EXPECT_FALSE(decodeJSON<IPCResponse>(R"({"id":"r1"})").ok());
    EXPECT_FALSE(decodeJSON<IPCResponse>(R"({"ok":true})").ok());
}

TEST(IPCResponseJSON, FullResponseReadsBackEqual) {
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

TEST(IPCRequestJSON, RequiresAStringIDAndACommand) {
    auto request =
        decodeJSON<IPCRequest>(R"({"id":"x","command":{"closeTab":{"windowID":3}},"more":1})");
    ASSERT_TRUE(request.ok());
    EXPECT_EQ(*request, (IPCRequest{"x", commands::CloseTab{3}}));
    EXPECT_FALSE(decodeJSON<IPCRequest>(R"({"command":{"ping":{}}})").ok());
    EXPECT_FALSE(decodeJSON<IPCRequest>(R"({"id":1,"command":{"ping":{}}})").ok());
    EXPECT_FALSE(decodeJSON<IPCRequest>(R"({"id":"x"})").ok());
    EXPECT_EQ(*encodeJSON(IPCRequest{"x", commands::Ping{}}),
              R"({"id":"x","command":{"ping":{}}})");
}

TEST(ReconcileViolationJSON, OptionalFramesAndKinds) {
    ReconcileViolation hidden{5, ReconcileViolation::Kind::foreignWorkspaceVisible, std::nullopt,
                              Rect{0, 0, 9, 9}};
    auto text = encodeJSON(hidden);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(
        *text,
        R"({"windowID":5,"kind":"foreignWorkspaceVisible","actual":{"x":0.0,"y":0.0,"width":9.0,"height":9.0}})");
    EXPECT_EQ(*decodeJSON<ReconcileViolation>(*text), hidden);
    EXPECT_FALSE(decodeJSON<ReconcileViolation>(R"({"windowID":5,"kind":"misplaced"})").ok());
    EXPECT_FALSE(decodeJSON<ReconcileViolation>(R"({"kind":"activeTabHidden"})").ok());
}

/// Sets or clears environment variables for one test and puts them back afterwards.
class ScopedEnvironment {
  public:
    void set(const char* name, std::optional<std::string> value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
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
    ScopedEnvironment environment;
    environment.set("HOME", "/home/tester");
    environment.set("ORVANE_DATA_DIR", std::nullopt);
    environment.set("ORVANE_SOCKET", std::nullopt);
    EXPECT_EQ(OrvanePaths::defaultDataDir(), "/home/tester/Library/Application Support/Orvane");
    EXPECT_EQ(OrvanePaths::defaultSocketPath(),
              "/home/tester/Library/Application Support/Orvane/orvane.sock");

    environment.set("ORVANE_DATA_DIR", "/var/tmp/orv");
    EXPECT_EQ(OrvanePaths::defaultSocketPath(), "/var/tmp/orv/orvane.sock");
    environment.set("ORVANE_SOCKET", "");
    EXPECT_EQ(OrvanePaths::defaultSocketPath(), "/var/tmp/orv/orvane.sock");
    environment.set("ORVANE_SOCKET", "/run/x.sock");
    EXPECT_EQ(OrvanePaths::defaultSocketPath(), "/run/x.sock");

    environment.set("ORVANE_DATA_DIR", "~/data");
    EXPECT_EQ(OrvanePaths::defaultDataDir(), std::filesystem::current_path() / "~/data");
    environment.set("ORVANE_DATA_DIR", "");
    EXPECT_EQ(OrvanePaths::defaultDataDir(), "/home/tester/Library/Application Support/Orvane");
}

TEST(OrvanePaths, VersionComesFromTheBuild) {
    EXPECT_EQ(OrvanePaths::appVersion(), ORVANE_VERSION);
}

}  // namespace
}  // namespace orvane
