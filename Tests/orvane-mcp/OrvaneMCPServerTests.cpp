/*
 * Checks the MCP server's replies byte for byte, both one line at a time through `handleLine` and
 * as a stream through `run`. The fixture puts a fake daemon and a server on one socket path in a
 * temporary directory; a test sets the daemon's answer, sends a tool call and then compares the
 * reply text and the requests the daemon recorded. `serve` drives `run` over two pipes for the
 * tests about line ends and skipped lines. `RawDaemon` takes the fake daemon's place where the
 * answer has to be text that the encoder would not produce.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "AI/DesktopSummary.h"
#include "AI/JSONValue.h"
#include "Codec/JSONCodec.h"
#include "OrvaneMCPServer.h"
#include "TestSupport/FakeDaemon.h"
#include "TestSupport/SampleStates.h"
#include "TestSupport/SocketTestSupport.h"

namespace orvane {
namespace {

using testing::FakeDaemon;
using testing::SocketDirectory;

// Returns a copy, so callers can index the result straight away. Text that doesn't parse fails the
// test but still gives an empty object, and the checks after it run on without a crash.
JSONValue::Object objectOf(std::string_view text) {
    auto value = decodeJSON<JSONValue>(text);
    EXPECT_TRUE(value.ok()) << text;
    const auto* object = value.ok() ? value->getIf<JSONValue::Object>() : nullptr;
    return object ? *object : JSONValue::Object{};
}

// Gives a null value for a missing key or for something that isn't an object, so lookups can be
// nested without checks between them. The reference points into `value` otherwise, which therefore
// has to outlive it.
const JSONValue& member(const JSONValue& value, std::string_view key) {
    static const JSONValue missing;
    const auto* object = value.getIf<JSONValue::Object>();
    if (object == nullptr) return missing;
    auto found = object->find(key);
    return found == object->end() ? missing : found->second;
}

/// Upper-case hexadecimal in groups 8-4-4-4-12, version 4 ("4" leading the third group).
bool isUUIDText(const std::string& text) {
    // Index 14 opens the third group: 8 digits, a dash, 4 digits and a dash come before it. The
    // full length is 32 digits and 4 dashes, 36 in all.
    if (text.size() != 36 || text[14] != '4') return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        bool dash = at == 8 || at == 13 || at == 18 || at == 23;
        char c = text[at];
        // Lower-case digits fail here, so "4a" in an id would be refused where "4A" passes.
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

/// Feeds `input` to `run` through a pipe and collects everything written to the other one.
std::string serve(OrvaneMCPServer& server, const std::string& input) {
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    // Writing and reading each get a thread because a pipe holds only a limited amount: with input
    // or output larger than that, a single thread would block for good. Closing the write end
    // afterwards is what tells `run` that the input is over.
    std::thread writer([&] {
        std::string_view left = input;
        while (!left.empty()) {
            // A write may take only part of the text, so the rest is offered again until nothing
            // is left.
            ssize_t written = ::write(in[1], left.data(), left.size());
            if (written <= 0) break;
            left.remove_prefix(static_cast<std::size_t>(written));
        }
        ::close(in[1]);
    });
    std::string output;
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t count; (count = ::read(out[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<std::size_t>(count));
    });
    // The output's write end is closed once `run` returns, and before the reader is joined: the
    // reader's loop ends only at end of file. The input's read end stays open until the writer is
    // done, since writing to a pipe without a reader raises SIGPIPE.
    server.run(in[0], out[1]);
    ::close(out[1]);
    writer.join();
    reader.join();
    ::close(in[0]);
    ::close(out[0]);
    return output;
}

// The order of the members matters: the path is built from the directory, and the daemon and the
// server from the path. Destruction runs backwards, so the directory goes last.
class MCPServer : public ::testing::Test {
  protected:
    SocketDirectory directory;
    std::string socketPath = directory.path() + "/orvane.sock";
    FakeDaemon daemon{socketPath};
    OrvaneMCPServer server{socketPath};

    void SetUp() override { ASSERT_TRUE(daemon.start()); }

    /// The text of a tools/call result, and whether it is an error result.
    std::pair<std::string, bool> call(const std::string& name,
                                      const std::string& arguments = "{}") {
        // Both parts are pasted into the request unescaped: `name` must need no JSON escaping, and
        // `arguments` must itself be JSON text. It needn't be an object, which lets a test send a
        // bare string.
        auto reply = server.handleLine(
            R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":")" + name +
            R"(","arguments":)" + arguments + "}}");
        EXPECT_TRUE(reply.has_value());
        if (!reply) return {"", false};
        // The checks also pin the shape of a result: exactly one content item, of type "text". An
        // absent `isError` counts as success.
        JSONValue result = objectOf(*reply)["result"];
        const JSONValue& content = member(result, "content");
        const auto* items = content.getIf<JSONValue::Array>();
        EXPECT_TRUE(items != nullptr && items->size() == 1) << *reply;
        if (items == nullptr || items->size() != 1) return {"", false};
        EXPECT_EQ(member(items->front(), "type"), JSONValue("text"));
        const auto* text = member(items->front(), "text").getIf<std::string>();
        bool isError = member(result, "isError") == JSONValue(true);
        return {text ? *text : "", isError};
    }
};

TEST_F(MCPServer, SkipsLinesThatAreNotRequestsAndServesTheNext) {
    // 300 nested arrays sit under "x", a key that a request has no use for. The line still gets no
    // reply, so the depth limit covers the whole line and not just the members that are read.
    std::string deep = std::string(300, '[') + std::string(300, ']');
    std::string deepInIgnoredKey = R"({"id":1,"method":"tools/list","x":)" + deep + "}";
    // Besides broken JSON this covers valid JSON of the wrong shape, a batch array, a missing or
    // numeric method, and a request without an id. A "notifications/" method stays unanswered even
    // with an id of 1.
    const std::vector<std::string> skipped{
        "",
        "not json",
        R"({"id":1,"method":"tools/list")",
        R"([{"jsonrpc":"2.0","id":1,"method":"tools/list"}])",
        R"("tools/list")",
        R"({"jsonrpc":"2.0","id":1})",
        R"({"jsonrpc":"2.0","id":1,"method":5})",
        R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
        R"({"jsonrpc":"2.0","id":1,"method":"notifications/cancelled"})",
        R"({"jsonrpc":"2.0","method":"ping"})",
        deepInIgnoredKey,
    };
    for (const auto& line : skipped) EXPECT_FALSE(server.handleLine(line).has_value()) << line;

    // The same lines now go through `run`, followed by one good request. Exactly one newline in
    // the output shows that the eleven skipped lines gave nothing, not even an empty line, and
    // didn't stop the loop.
    std::string input;
    for (const auto& line : skipped) input += line + "\n";
    input += R"({"id":"last","method":"initialize"})"
             "\n";
    std::string output = serve(server, input);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_EQ(objectOf(output)["id"], JSONValue("last"));
    EXPECT_TRUE(daemon.requests().empty());
}

TEST_F(MCPServer, AnswersInitializeAndMethodErrorsWithTheIDAsSent) {
    // The reply names protocol 2024-11-05 although the client asked for 2099-01-01. An id of 0 is
    // a real id and is answered, and the keys come out in sorted order.
    EXPECT_EQ(
        *server.handleLine(
            R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2099-01-01"}})"),
        R"({"id":0,"jsonrpc":"2.0","result":{"capabilities":{"tools":{}},"protocolVersion":"2024-11-05","serverInfo":{"name":"orvane","version":")" ORVANE_VERSION
        R"("}}})");
    struct Case {
        std::string line, reply;
    };
    // A null id is still an id and gets a reply, unlike an absent one. An object as id comes back
    // whole, method names are case-sensitive, and params given as an array count as having no tool
    // name.
    const std::vector<Case> cases{
        {R"({"jsonrpc":"2.0","id":null,"method":"ping"})",
         R"({"error":{"code":-32000,"message":"Unsupported MCP method: ping"},"id":null,"jsonrpc":"2.0"})"},
        {R"({"id":{"n":[1,"a/b"]},"method":"Tools/List"})",
         R"({"error":{"code":-32000,"message":"Unsupported MCP method: Tools/List"},"id":{"n":[1,"a/b"]},"jsonrpc":"2.0"})"},
        {R"({"id":"x","method":"tools/call","params":{"arguments":{}}})",
         R"({"error":{"code":-32000,"message":"Missing tool name"},"id":"x","jsonrpc":"2.0"})"},
        {R"({"id":-3,"method":"tools/call","params":[{"name":"get_state"}]})",
         R"({"error":{"code":-32000,"message":"Missing tool name"},"id":-3,"jsonrpc":"2.0"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(server.handleLine(c.line).value_or("(none)"), c.reply);
}

TEST_F(MCPServer, ANotificationIsCarriedOutWithoutAReply) {
    // Without an id there is nobody to answer, but the call must still reach the daemon.
    EXPECT_FALSE(server.handleLine(
        R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"switch_workspace","arguments":{"target":"Dev"}}})"));
    EXPECT_EQ(daemon.commandTexts(),
              std::vector<std::string>{R"({"switchWorkspace":{"target":"Dev"}})"});
}

TEST_F(MCPServer, SendsOneRequestPerCallWithAFreshUUID) {
    call("switch_workspace", R"({"target":"2"})");
    call("get_state");
    auto requests = daemon.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The ids differ from run to run, so only their form and their being different can be checked.
    for (const auto& request : requests) EXPECT_TRUE(isUUIDText(request.id)) << request.id;
    EXPECT_NE(requests[0].id, requests[1].id);
    EXPECT_EQ(
        daemon.commandTexts(),
        (std::vector<std::string>{R"({"switchWorkspace":{"target":"2"}})", R"({"getState":{}})"}));
}

TEST_F(MCPServer, ShapesTheResultByAction) {
    // `full` fills every part that some tool picks out, and `bare` has only `ok`. Running the
    // tools against both shows which part each one takes and what it gives when that part is
    // absent.
    IPCResponse full;
    full.ok = true;
    full.state = testing::singleWindowState();
    full.message = "moved to a/b";
    full.savedWorkspaces = std::vector<std::string>{"Focus", "Dev/Night"};
    ReconcileViolation violation;
    violation.windowID = 42;
    violation.kind = ReconcileViolation::Kind::activeTabHidden;
    violation.expected = Rect{0, 0, 10, 20};
    full.violations = std::vector<ReconcileViolation>{violation};
    IPCResponse bare;
    bare.ok = true;

    // The expected summary is encoded from the same state, so this row checks that the tool passes
    // the summary on, not what the summary says.
    std::string summary = *encodeJSON(DesktopSummary(*full.state), JSONStyle::compactSorted());
    struct Case {
        const char* tool;
        const char* arguments;
        const IPCResponse* response;
        std::string text;
    };
    // Both switch_workspace rows send the target "W", yet only the full answer yields an
    // activeWorkspaceID, so it isn't simply echoed from the argument. An absent list becomes [],
    // an absent desktop null and an absent message {}.
    const std::vector<Case> cases{
        {"switch_workspace", R"({"target":"W"})", &full,
         R"({"activeWorkspaceID":"W","message":"moved to a/b","ok":true,"violations":[{"expected":{"height":20.0,"width":10.0,"x":0.0,"y":0.0},"kind":"activeTabHidden","windowID":42}]})"},
        {"switch_workspace", R"({"target":"W"})", &bare, R"({"ok":true})"},
        {"list_saved_workspaces", "{}", &full, R"({"saved_workspaces":["Focus","Dev/Night"]})"},
        {"list_saved_workspaces", "{}", &bare, R"({"saved_workspaces":[]})"},
        {"describe_desktop", "{}", &full, summary},
        {"describe_desktop", "{}", &bare, "null"},
        {"open_url", R"({"url":"https://example.com/"})", &full, "moved to a/b"},
        {"open_url", R"({"url":"https://example.com/"})", &bare, "{}"},
    };
    for (const auto& c : cases) {
        daemon.answer(*c.response);
        auto [text, isError] = call(c.tool, c.arguments);
        EXPECT_EQ(text, c.text) << c.tool;
        EXPECT_FALSE(isError) << c.tool;
    }

    // get_state hands over the daemon's whole response, its id included.
    daemon.answer(full);
    auto [state, isError] = call("get_state");
    // The id is new on each call, so the expected text takes it from the last request that the
    // daemon received.
    IPCResponse expected = full;
    expected.id = daemon.requests().back().id;
    EXPECT_EQ(state, *encodeJSON(expected, JSONStyle::compactSorted()));
    EXPECT_FALSE(isError);
}

TEST_F(MCPServer, FailuresAreErrorResults) {
    IPCResponse refused;
    refused.error = "Workspace not found: Z";
    daemon.answer(refused);
    EXPECT_EQ(call("switch_workspace", R"({"target":"Z"})"),
              std::make_pair(std::string("Workspace not found: Z"), true));
    // A default response is not ok and carries no error text, which brings out the fallback
    // message.
    daemon.answer(IPCResponse{});
    EXPECT_EQ(call("switch_workspace", R"({"target":"Z"})"),
              std::make_pair(std::string("Command failed"), true));
    EXPECT_EQ(call("no_such_tool"),
              std::make_pair(std::string("Unknown tool: no_such_tool"), true));
    // Arguments that are not an object count as none.
    EXPECT_EQ(call("switch_workspace", R"("Dev")"),
              std::make_pair(std::string("Missing target"), true));
    // Only the two refused commands reached the daemon: the unknown tool and the missing target
    // were turned down before anything was sent.
    EXPECT_EQ(daemon.requests().size(), 2u);

    // Nothing listens at this path and no such file exists, hence errno 2 (ENOENT) in the message.
    // The failure is a tool result with `isError` set, not a JSON-RPC error.
    OrvaneMCPServer absent(directory.path() + "/gone.sock");
    auto reply =
        absent.handleLine(R"({"id":1,"method":"tools/call","params":{"name":"get_state"}})");
    EXPECT_EQ(
        reply.value_or(""),
        R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"Cannot connect to Tindra daemon at )" +
            directory.path() +
            R"(/gone.sock (errno 2). Is OrvaneApp running?","type":"text"}],"isError":true}})");
}

TEST_F(MCPServer, DescribesToolsFromTheirParameters) {
    JSONValue result = objectOf(*server.handleLine(R"({"id":1,"method":"tools/list"})"))["result"];
    const auto* tools = member(result, "tools").getIf<JSONValue::Array>();
    ASSERT_NE(tools, nullptr);
    // Adding or removing a tool means changing this count.
    ASSERT_EQ(tools->size(), 45u);
    // An unknown name is recorded as a failure and gives a null value, so the lookups that follow
    // compare unequal instead of crashing.
    auto find = [&](std::string_view name) -> const JSONValue& {
        for (const auto& tool : *tools)
            if (member(tool, "name") == JSONValue(std::string(name))) return tool;
        static const JSONValue none;
        ADD_FAILURE() << name;
        return none;
    };
    EXPECT_EQ(*encodeJSON(member(find("describe_desktop"), "inputSchema")),
              R"({"properties":{},"required":[],"type":"object"})");
    // The enum is compared as encoded text, so the order of its values is checked along with the
    // values.
    const JSONValue& edge =
        member(member(member(find("split_pane_with_window"), "inputSchema"), "properties"), "edge");
    EXPECT_EQ(*encodeJSON(member(edge, "enum")), R"(["left","right","top","bottom"])");
    EXPECT_EQ(member(edge, "type"), JSONValue("string"));
    const JSONValue& arrange = member(find("arrange"), "inputSchema");
    const JSONValue& layout = member(member(arrange, "properties"), "layout");
    const auto* description = member(layout, "description").getIf<std::string>();
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(description->starts_with("A layout node: ")) << *description;
    EXPECT_EQ(*encodeJSON(member(member(member(layout, "properties"), "split"), "enum")),
              R"(["horizontal","vertical"])");
    EXPECT_EQ(*encodeJSON(member(arrange, "required")), R"(["layout"])");
}

TEST_F(MCPServer, GivesANumericIDBackAsSentAndSkipsALineHoldingANUL) {
    // Built as a string of length 1 because a NUL inside a literal would end the text when it is
    // turned into a string.
    const std::string nul(1, '\0');
    // Six lines give four replies. The 30-digit id doesn't fit 64 bits and 1.50 would lose its
    // zero as a number, so ids have to be kept as text. Of two ids the last wins: -7, then 2E3,
    // gives 2E3. A NUL drops its line, whether it comes after a complete object or inside one, and
    // the next line is served as usual.
    const std::string input =
        "{\"id\":123456789012345678901234567890,\"method\":\"ping\"}\n"
        "{\"id\" : 1.50 ,\"method\":\"ping\"}\n"
        "{\"id\":-7,\"method\":\"ping\",\"id\":2E3}\n"
        "{\"id\":\"x\",\"method\":\"ping\"}" +
        nul +
        "garbage\n"
        "{\"id\":\"x\" " +
        nul +
        ",\"method\":\"ping\"}\n"
        "{\"id\":\"last\",\"method\":\"ping\"}\n";
    // This stops right after "id":, so each expected line is the prefix, the id as it was sent and
    // the closing part.
    const std::string refusal =
        R"({"error":{"code":-32000,"message":"Unsupported MCP method: ping"},"id":)";
    EXPECT_EQ(serve(server, input),
              refusal + "123456789012345678901234567890,\"jsonrpc\":\"2.0\"}\n" + refusal +
                  "1.50,\"jsonrpc\":\"2.0\"}\n" + refusal + "2E3,\"jsonrpc\":\"2.0\"}\n" + refusal +
                  "\"last\",\"jsonrpc\":\"2.0\"}\n");
}

/// A daemon that answers one request with a text of its own making, the request's id put
/// in for `ID`: for answers the writer would never make.
class RawDaemon {
  public:
    // The thread uses `listener_`, so that member must be declared before `thread_` to be set when
    // the thread starts.
    RawDaemon(const std::string& path, std::string answer)
        : listener_(testing::makeLiveSocket(path)), thread_([this, answer = std::move(answer)] {
              const int fd = ::accept(listener_, nullptr, nullptr);
              if (fd < 0) return;
              std::string request;
              char buffer[4096];
              // A request ends at its newline and may arrive over several reads.
              while (request.find('\n') == std::string::npos) {
                  const ssize_t count = ::read(fd, buffer, sizeof buffer);
                  if (count <= 0) break;
                  request.append(buffer, static_cast<std::size_t>(count));
              }
              const auto id = decodeJSON<IPCRequest>(request.substr(0, request.find('\n')));
              std::string line = answer;
              // Only the first "ID" is replaced, and the match is case-sensitive. The answer must
              // contain one, and the id member has to come before a key such as "windowID", or
              // that key would be changed instead.
              line.replace(line.find("ID"), 2, id ? id->id : "");
              line += '\n';
              (void)!::write(fd, line.data(), line.size());
              ::close(fd);
          }) {}
    // Joining waits for the thread, which sits in accept until a client connects. A test must
    // therefore make one call before the object goes, or it hangs here.
    ~RawDaemon() {
        thread_.join();
        ::close(listener_);
    }

  private:
    int listener_;
    std::thread thread_;
};

TEST(MCPServerRawAnswers, GetStatePassesOnOnlyNumbersInTheWritersSpelling) {
    struct Case {
        std::string number, text;
        bool isError;
    };
    // A double ends near 1.8e308, a number of 309 digits, so 320 sevens overflow it just as 1e999
    // does.
    const std::string digits320(320, '7');
    // 1.50 comes back as 1.5 and 2e1 as 20.0: the accepted number is written anew, not copied from
    // the daemon's text.
    const std::vector<Case> cases{
        {"20.0", "20.0", false},
        {"1e+29", "1e+29", false},
        {"1.50", "1.5", false},
        {"2e1", "20.0", false},
        {"1e999", "Invalid JSON response from Tindra daemon", true},
        {digits320, "Invalid JSON response from Tindra daemon", true},
    };
    for (const auto& c : cases) {
        SocketDirectory directory;
        const std::string socketPath = directory.path() + "/raw.sock";
        std::string reply;
        {
            // The inner scope ends the daemon, thread included, before the reply is checked.
            RawDaemon daemon(
                socketPath,
                R"({"id":"ID","ok":true,"violations":[{"windowID":42,"kind":"activeTabHidden","expected":{"x":0.0,"y":0.0,"width":10.0,"height":)" +
                    c.number + "}}]}");
            OrvaneMCPServer server(socketPath);
            reply =
                server.handleLine(R"({"id":1,"method":"tools/call","params":{"name":"get_state"}})")
                    .value_or("");
        }
        JSONValue result = objectOf(reply)["result"];
        const auto* items = member(result, "content").getIf<JSONValue::Array>();
        ASSERT_TRUE(items != nullptr && items->size() == 1) << reply;
        const std::string text = member(items->front(), "text").getIf<std::string>()
                                     ? *member(items->front(), "text").getIf<std::string>()
                                     : "";
        EXPECT_EQ(member(result, "isError") == JSONValue(true), c.isError) << c.number;
        if (c.isError) {
            // The error text must not quote the refused number, and more may follow the expected
            // beginning.
            EXPECT_EQ(text.find(c.number), std::string::npos) << text;
            EXPECT_TRUE(text.starts_with(c.text)) << text;
        } else {
            // Sorted keys put "width" after "height", so a comma follows the number. Including it
            // makes the match exact: "1.5," isn't found in "1.50,".
            EXPECT_NE(text.find("\"height\":" + c.text + ","), std::string::npos) << text;
        }
    }
}

TEST_F(MCPServer, RunServesLinesWithAnyTerminatorUntilTheEnd) {
    // The padding alone is 16 MiB (16,777,216 bytes), so the line is longer than that. It is a
    // valid initialize request, and its missing reply shows that it was dropped for its length.
    std::string huge = R"({"id":"huge","method":"initialize","pad":")" +
                       std::string(16 * 1024 * 1024, 'x') + R"("})";
    // The input opens with a blank CRLF line and ends without a terminator. Requests 1 and 2 are
    // both answered, so the huge line between them doesn't upset the reading, and the last line
    // counts even without a newline.
    std::string output = serve(server, "\r\n{\"id\":1,\"method\":\"ping\"}\r\n" + huge +
                                           "\n{\"id\":2,\"method\":\"ping\"}");
    EXPECT_EQ(output,
              "{\"error\":{\"code\":-32000,\"message\":\"Unsupported MCP method: "
              "ping\"},\"id\":1,\"jsonrpc\":\"2.0\"}\n"
              "{\"error\":{\"code\":-32000,\"message\":\"Unsupported MCP method: "
              "ping\"},\"id\":2,\"jsonrpc\":\"2.0\"}\n");
}

}  // namespace
}  // namespace orvane
