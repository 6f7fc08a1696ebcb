/*
 * Reads JSON-RPC messages line by line and writes the replies one to a line. run() passes a line
 * to handleLine(), which checks its nesting, parses it, picks the method and gathers a result or a
 * MethodError in one outcome, from which the reply is built. A line that is not a usable message
 * gets no reply, not even an error. Failures inside callTool() come back as results, so a JSON-RPC
 * error stands for a missing tool name or an unsupported method.
 */
#include "OrvaneMCPServer.h"

#include <unistd.h>

#include <cerrno>

#include "AITools/AIToolCatalog.h"
#include "Codec/JSONCodec.h"
#include "Codec/JSONDepth.h"
#include "JSONMemberText.h"
#include "MCPLineReader.h"
#include "Protocol/OrvanePaths.h"

namespace orvane {

namespace {

/// Why a request got no result: answered as a JSON-RPC error.
struct MethodError {
    std::string message;
};

// write() may take just part of the bytes, so the rest is offered again until none is left. Gives
// false on an error other than an interruption, or when nothing was taken.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// One object with static lifetime, so that objectMember() can return a reference even when the
// member is absent.
const JSONValue::Object& emptyObject() {
    static const JSONValue::Object empty;
    return empty;
}

// A member of another type counts as absent, so "arguments": [] reaches the tool as an empty
// object. The reference may point into `object`, which must outlive it.
const JSONValue::Object& objectMember(const JSONValue::Object& object, std::string_view key) {
    auto found = object.find(key);
    if (found == object.end()) return emptyObject();
    const auto* member = found->second.getIf<JSONValue::Object>();
    return member ? *member : emptyObject();
}

}  // namespace

OrvaneMCPServer::OrvaneMCPServer(std::string socketPath) : socketPath_(std::move(socketPath)) {}

void OrvaneMCPServer::run(int inputFD, int outputFD) {
    MCPLineReader reader(inputFD);
    while (auto line = reader.next()) {
        auto reply = handleLine(*line);
        if (!reply) continue;
        reply->push_back('\n');
        // A client that stopped reading loses its replies; the calls still run.
        writeAll(outputFD, *reply);
    }
}

std::optional<std::string> OrvaneMCPServer::handleLine(std::string_view line) {
    if (line.empty() || !jsonNestingWithin(line, maxNesting)) return std::nullopt;
    auto parsed = decodeJSON<JSONValue>(line);
    if (!parsed) return std::nullopt;
    // The message, its method, id and parameters are all referred to inside `parsed`, which has to
    // live until the reply is built.
    const auto* message = parsed->getIf<JSONValue::Object>();
    if (message == nullptr) return std::nullopt;
    auto methodMember = message->find("method");
    if (methodMember == message->end()) return std::nullopt;
    const auto* method = methodMember->second.getIf<std::string>();
    if (method == nullptr) return std::nullopt;
    auto idMember = message->find("id");
    bool hasID = idMember != message->end();
    // Notifications are dropped here even when they carry an id.
    if (method->starts_with("notifications/")) return std::nullopt;
    const JSONValue::Object& params = objectMember(*message, "params");

    Result<JSONValue, MethodError> outcome = JSONValue();
    if (*method == "initialize") {
        outcome = JSONValue(JSONValue::Object{
            {"protocolVersion", std::string(protocolVersion)},
            {"capabilities", JSONValue::Object{{"tools", JSONValue::Object{}}}},
            {"serverInfo", JSONValue::Object{{"name", std::string(serverName)},
                                             {"version", OrvanePaths::appVersion()}}}});
    } else if (*method == "tools/list") {
        // The catalogue never changes, so its descriptions are built once.
        static const JSONValue tools = [] {
            JSONValue::Array described;
            for (const AITool& tool : AIToolCatalog::all()) described.push_back(schema(tool));
            return JSONValue(std::move(described));
        }();
        outcome = JSONValue(JSONValue::Object{{"tools", tools}});
    } else if (*method == "tools/call") {
        auto nameMember = params.find("name");
        const auto* name =
            nameMember == params.end() ? nullptr : nameMember->second.getIf<std::string>();
        if (name == nullptr)
            outcome = Failure{MethodError{"Missing tool name"}};
        else
            outcome = callTool(*name, objectMember(params, "arguments"));
    } else {
        outcome = Failure{MethodError{"Unsupported MCP method: " + *method}};
    }
    // The method has been carried out by now: a tools/call without an id can still reach the
    // daemon, and its outcome is dropped.
    if (!hasID) return std::nullopt;

    JSONValue::Object reply{{"jsonrpc", "2.0"}, {"id", idMember->second}};
    if (outcome)
        reply.emplace("result", std::move(*outcome));
    else
        reply.emplace("error", JSONValue::Object{{"code", -32000},
                                                 {"message", std::move(outcome.error().message)}});
    auto text = encodeJSON(JSONValue(std::move(reply)), JSONStyle::compact());
    if (!text) return std::nullopt;
    // A number comes back as it was sent: read into a value, one beyond 64-bit integers
    // would come back rounded, and "1.50" as 1.5.
    const auto& id = idMember->second.storage();
    if (std::holds_alternative<double>(id) || std::holds_alternative<int64_t>(id) ||
        std::holds_alternative<uint64_t>(id)) {
        auto sent = JSONMemberText::topLevel(line, "id");
        auto written = JSONMemberText::topLevel(*text, "id");
        if (sent && written) {
            // `written` is a view into the reply text, so its offset is taken before the
            // replacement, which may move that text. For an id sent as 1.50, the reply's 1.5
            // becomes 1.50 again.
            const auto at = static_cast<std::size_t>(written->data() - text->data());
            text->replace(at, written->size(), *sent);
        }
    }
    return std::move(*text);
}

}  // namespace orvane
