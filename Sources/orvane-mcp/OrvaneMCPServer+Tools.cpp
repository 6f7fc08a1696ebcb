/*
 * Describes the catalogue's tools as MCP schemas and carries out calls to them. callToolText()
 * looks the tool up, turns the arguments into an action, sends one command over the socket and
 * shapes the answer into JSON text by the kind of command; callTool() wraps that text, or the
 * failure's message, as MCP content. A plain state query takes a shortcut: its answer is sorted as
 * text, and is decoded when sortedSuccess() declines it.
 */
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <variant>

#include "AI/DesktopSummary.h"
#include "AITools/AIToolCatalog.h"
#include "ActionResult.h"
#include "Codec/JSONCodec.h"
#include "OrvaneMCPServer.h"
#include "RawJSON.h"
#include "Socket/UnixSocketClient.h"
#include "SortedJSONText.h"
#include "Support/UUIDSource.h"

namespace orvane {

namespace {

/// Tool results are sorted so that the same answer always reads the same.
template <class T>
Result<std::string, std::string> encode(const T& value) {
    auto text = encodeJSON(value, JSONStyle::compactSorted());
    if (!text) return Failure{text.error().message};
    return std::move(*text);
}

// Overload resolution prefers this to the template for RawJSON, so the text is passed on and not
// encoded as a struct.
Result<std::string, std::string> encode(const RawJSON& raw) {
    return raw.text;
}

/// A successful response's text with its keys in order, when that is what reading it and
/// writing it sorted gives: a response the writer made, whose top-level members are all
/// the response's own. None otherwise, and the response is read.
std::optional<std::string> sortedSuccess(std::string_view text) {
    // Built once from the response's own field list, so a field added there is accepted here
    // without a change.
    static const std::set<std::string_view> responseKeys = [] {
        std::set<std::string_view> keys;
        std::apply([&](const auto&... field) { (keys.insert(field.name), ...); },
                   IPCResponse::jsonFields());
        return keys;
    }();
    // A text with a repeated key is refused by the sort, so at most one "ok" is seen below. A
    // response without it, or with a value other than true, is left to the decoding, which can
    // report its error.
    auto sorted = SortedJSONText::sort(text);
    if (!sorted || sorted->topLevel.empty()) return std::nullopt;
    bool succeeded = false;
    for (const auto& [key, value] : sorted->topLevel) {
        if (!responseKeys.contains(key)) return std::nullopt;
        if (key == "ok") succeeded = value == "true";
    }
    if (!succeeded) return std::nullopt;
    return std::move(sorted->text);
}

}  // namespace

JSONValue OrvaneMCPServer::schema(const AITool& tool) {
    JSONValue::Object properties;
    JSONValue::Array required;
    for (const AIToolParameter& parameter : tool.parameters) {
        JSONValue::Object property{
            {"type",
             std::string(jsonRawValues(parameter.kind)[static_cast<std::size_t>(parameter.kind)])},
            {"description", parameter.description}};
        // A parameter's own schema replaces the type and description built above; if its text does
        // not decode to an object, the built property stays.
        if (parameter.schemaJSON) {
            auto own = decodeJSON<JSONValue>(*parameter.schemaJSON);
            if (own && own->getIf<JSONValue::Object>() != nullptr) {
                property = *own->getIf<JSONValue::Object>();
                property.emplace("description", parameter.description);  // keeps its own
            }
        }
        if (parameter.choices) {
            JSONValue::Array choices(parameter.choices->begin(), parameter.choices->end());
            // The choices win over an "enum" in the parameter's own schema.
            property.insert_or_assign("enum", std::move(choices));
        }
        properties.insert_or_assign(parameter.name, std::move(property));
        if (parameter.required) required.emplace_back(parameter.name);
    }
    return JSONValue::Object{
        {"name", tool.name},
        {"description", tool.description},
        {"inputSchema", JSONValue::Object{{"type", "object"},
                                          {"properties", std::move(properties)},
                                          {"required", std::move(required)}}}};
}

JSONValue OrvaneMCPServer::text(std::string json) {
    return JSONValue::Object{{"content", JSONValue::Array{JSONValue::Object{
                                             {"type", "text"}, {"text", std::move(json)}}}}};
}

JSONValue OrvaneMCPServer::callTool(std::string_view name,
                                    const JSONValue::Object& arguments) const {
    auto json = callToolText(name, arguments);
    if (json) return text(std::move(*json));
    return JSONValue::Object{
        {"isError", true},
        {"content", JSONValue::Array{JSONValue::Object{{"type", "text"}, {"text", json.error()}}}}};
}

Result<std::string, std::string> OrvaneMCPServer::callToolText(
    std::string_view name, const JSONValue::Object& arguments) const {
    const AITool* tool = AIToolCatalog::tool(name);
    if (tool == nullptr) return Failure{"Unknown tool: " + std::string(name)};
    auto action = tool->action(arguments);
    if (!action) return Failure{action.error().message};

    const OrvaneCommand* chosen = action->commandIfAny();
    // An action that has no command of its own is answered from the daemon's state.
    OrvaneCommand command = chosen ? *chosen : OrvaneCommand{commands::GetState{}};
    auto exchanged = UnixSocketClient::exchange(IPCRequest{makeUUID(), command}, socketPath_);
    if (!exchanged) return Failure{UnixSocketClient::describe(exchanged.error())};
    // The whole answer is the result: put in order as it came, it need not be read.
    if (std::holds_alternative<commands::GetState>(command) && !action->isDescribeDesktop()) {
        // Nothing here means the text was not recognised as a success in the writer's form, so it
        // goes on to the full decoding below, as a failed command's response does.
        if (auto sorted = sortedSuccess(*exchanged)) return std::move(*sorted);
    }
    auto sent = UnixSocketClient::decodeResponse(*exchanged);
    if (!sent) return Failure{UnixSocketClient::describe(sent.error())};
    IPCResponse& response = *sent;
    if (!response.ok) return Failure{response.error.value_or("Command failed")};

    if (action->isDescribeDesktop()) {
        if (!response.state) return encode(JSONValue());
        return encode(DesktopSummary(*response.state));
    }
    // The message of these two commands is already a JSON text, so it becomes the result itself
    // and not a string within one; without a message the result is {}.
    if (std::holds_alternative<commands::Arrange>(command) ||
        std::holds_alternative<commands::OpenItem>(command))
        return encode(RawJSON{response.message.value_or("{}")});
    // Reached when the shortcut above declined the response and it still decoded as a success.
    if (std::holds_alternative<commands::GetState>(command)) return encode(response);
    if (std::holds_alternative<commands::ListSavedWorkspaces>(command)) {
        JSONValue::Array names;
        for (const auto& saved : response.savedWorkspaces.value_or(std::vector<std::string>{}))
            names.emplace_back(saved);
        return encode(JSONValue(JSONValue::Object{{"saved_workspaces", std::move(names)}}));
    }
    // The remaining commands give a short summary: of the returned state just the active
    // workspace's id is kept, beside the message and the violations.
    ActionResult result;
    if (response.state) result.activeWorkspaceID = response.state->activeWorkspaceID;
    result.message = std::move(response.message);
    result.violations = std::move(response.violations);
    return encode(result);
}

}  // namespace orvane
