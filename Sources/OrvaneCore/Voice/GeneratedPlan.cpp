/*
 * Describes to a language model the answer it must give to a voice request, reads that answer
 * back, and turns it into a VoicePlan. The schemas are built once and handed out as one JSON tree;
 * decode then looks up the same property names in the answer, and plan() maps the strict result,
 * where unsaid details are empty, to optional values. The property names in the schemas, the
 * readers and the jsonFields tables have to agree. Reading failures travel as a private exception
 * that decode turns into a returned error.
 */
#include "Voice/GeneratedPlan.h"

#include "Codec/JSONCodec.h"

namespace orvane {

namespace {

using Property = GeneratedSchema::Property;

// A string property with no element type, count or range. The values are positional, so they
// follow the order of the members of Property.
Property text(std::string name, std::string description) {
    return {std::move(name), std::move(description), "string",
            std::nullopt,    std::nullopt,           std::nullopt};
}

// The value E{} only selects the jsonRawValues overload; which case it holds does not matter. The
// choices keep the order of that raw value table.
template <class E>
GeneratedSchema enumeration(std::string name) {
    GeneratedSchema schema{std::move(name), {}, {}};
    for (auto raw : jsonRawValues(E{})) schema.choices.emplace_back(raw);
    return schema;
}

/// The first failure of a decoding, thrown inside it and caught once at its entry.
struct Failed {
    std::string message;
};

// A null value counts as missing, the same as an absent key. The returned reference points into
// the given object, so it is good only as long as that tree lives.
const JSONValue& member(const JSONValue& object, std::string_view type, std::string_view key) {
    const auto* members = object.getIf<JSONValue::Object>();
    if (!members) throw Failed{"Expected an object for " + std::string(type)};
    auto found = members->find(key);
    if (found == members->end() || found->second.isNull())
        throw Failed{"Missing property \"" + std::string(key) + "\" for " + std::string(type)};
    return found->second;
}

// Being noreturn, it lets a reader end with this call and have no return value for the failed
// case.
[[noreturn]] void wrongType(std::string_view type, std::string_view key, std::string_view wanted) {
    throw Failed{"Property \"" + std::string(key) + "\" of " + std::string(type) + " is not " +
                 std::string(wanted)};
}

// An empty string is a valid answer here and means the detail was not said; only a missing, null
// or non-string value fails.
std::string readText(const JSONValue& object, std::string_view type, std::string_view key) {
    const auto* value = member(object, type, key).getIf<std::string>();
    if (!value) wrongType(type, key, "a string");
    return *value;
}

// There is no conversion: the number 1 or the string "true" fails just as any other type does.
bool readBool(const JSONValue& object, std::string_view type, std::string_view key) {
    const auto* value = member(object, type, key).getIf<bool>();
    if (!value) wrongType(type, key, "a boolean");
    return *value;
}

// Accepts a number held as an integer, and also one held as a double if it is whole: 50.0 gives
// 50, while 50.5 ends in the wrong type error.
int64_t readInteger(const JSONValue& object, std::string_view type, std::string_view key) {
    const JSONValue& value = member(object, type, key);
    if (const auto* number = value.getIf<int64_t>()) return *number;
    if (const auto* number = value.getIf<double>()) {
        if (*number == static_cast<double>(static_cast<int64_t>(*number)) && *number > -1e15 &&
            *number < 1e15)
            return static_cast<int64_t>(*number);
    }
    wrongType(type, key, "an integer");
}

// An empty array passes, which is how a request without panes is answered. The result refers into
// the content tree and is not a copy.
const JSONValue::Array& readArray(const JSONValue& object, std::string_view type,
                                  std::string_view key) {
    const auto* value = member(object, type, key).getIf<JSONValue::Array>();
    if (!value) wrongType(type, key, "an array");
    return *value;
}

// The enumeration argument is used only for the message. A position of "middle" matches no raw
// value and gives: Unexpected rawValue "middle" for GeneratedPosition.
template <class E>
E readChoice(const JSONValue& object, std::string_view type, std::string_view key,
             std::string_view enumeration) {
    std::string raw = readText(object, type, key);
    if (auto found = enumFromRawValue<E>(raw)) return *found;
    throw Failed{"Unexpected rawValue \"" + raw + "\" for " + std::string(enumeration)};
}

// All five properties are needed whatever the kind, so an app item must still carry a command, if
// only an empty one. The reading order decides which failure is reported when several are wrong.
GeneratedItem readItem(const JSONValue& content) {
    constexpr std::string_view type = "GeneratedItem";
    GeneratedItem item;
    item.kind = readChoice<GeneratedKind>(content, type, "kind", "GeneratedKind");
    item.value = readText(content, type, "value");
    item.command = readText(content, type, "command");
    item.folder = readText(content, type, "folder");
    item.terminalApp = readText(content, type, "terminalApp");
    return item;
}

// The first bad item throws out of the loop, so a pane is never returned with only some of its
// items.
GeneratedPane readPane(const JSONValue& content) {
    constexpr std::string_view type = "GeneratedPane";
    GeneratedPane pane;
    pane.position = readChoice<GeneratedPosition>(content, type, "position", "GeneratedPosition");
    pane.size = readInteger(content, type, "size");
    for (const auto& element : readArray(content, type, "items"))
        pane.items.push_back(readItem(element));
    return pane;
}

// Turns the model's way of saying "not mentioned", an empty string, into an absent value for
// VoicePlan.
std::optional<std::string> unlessEmpty(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

// Having choices is what marks an enumeration: such a schema returns early and gets no
// "properties" key. A record without properties would still get an empty list.
JSONValue GeneratedSchema::json() const {
    JSONValue::Object object{{"name", name}};
    if (!choices.empty()) {
        JSONValue::Array list;
        for (const auto& choice : choices) list.emplace_back(choice);
        object.emplace("choices", std::move(list));
        return object;
    }
    JSONValue::Array list;
    for (const auto& property : properties) {
        JSONValue::Object entry{{"name", property.name}, {"type", property.type}};
        // Optional details are left out of the entry when absent, not written as null.
        if (property.description) entry.emplace("description", *property.description);
        if (property.elementType) entry.emplace("elementType", *property.elementType);
        if (property.maximumCount) entry.emplace("maximumCount", *property.maximumCount);
        if (property.range) {
            entry.emplace("minimum", property.range->first);
            entry.emplace("maximum", property.range->second);
        }
        list.emplace_back(std::move(entry));
    }
    object.emplace("properties", std::move(list));
    return object;
}

// The list is built on the first call and shared afterwards. Initialisation of a local static is
// thread-safe, and the reference stays valid for later callers.
const std::vector<GeneratedSchema>& GeneratedPlan::schemas() {
    static const std::vector<GeneratedSchema> all = [] {
        GeneratedSchema plan{"GeneratedPlan", {}, {}};
        plan.properties = {
            {"action", "The one action this request asks for", "GeneratedAction", std::nullopt,
             std::nullopt, std::nullopt},
            text("workspace", "Workspace named in the request, else empty"),
            text("app",
                 "App name for moveApp, pinApp, focusApp, openCentred, floatApp, unfloatApp, "
                 "else empty"),
            text("name", "Name for createWorkspace, saveLayout, loadLayout, else empty"),
            {"vertical", "true only when panes are stacked top to bottom", "boolean", std::nullopt,
             std::nullopt, std::nullopt},
            {"panes", "For arrange: panes in order, left to right. Empty otherwise.", "array",
             "GeneratedPane", maximumPanes, std::nullopt},
        };
        // The range tells the model to keep size within 0 to 90, where 0 stands for no stated size
        // and is dropped again by plan().
        GeneratedSchema pane{"GeneratedPane", {}, {}};
        pane.properties = {
            {"position", "Where the user put this pane: left, right, top, bottom, or none",
             "GeneratedPosition", std::nullopt, std::nullopt, std::nullopt},
            {"size", "Percent of the screen only if the user said a number or fraction, else 0",
             "integer", std::nullopt, std::nullopt, std::pair<int64_t, int64_t>{0, maximumSize}},
            {"items", "What goes in this pane; several items become tabs", "array", "GeneratedItem",
             maximumItems, std::nullopt},
        };
        // The kind has no description, so its entry in the JSON has no such key and the model sees
        // only the type name.
        GeneratedSchema item{"GeneratedItem", {}, {}};
        item.properties = {
            {"kind", std::nullopt, "GeneratedKind", std::nullopt, std::nullopt, std::nullopt},
            text("value", "App name, or the full https web address; empty for a terminal"),
            text("command", "Terminal command to run, else empty"),
            text("folder", "Terminal folder if the user said one, else empty"),
            text("terminalApp", "iTerm, Ghostty or Warp only if the user named it, else empty"),
        };
        return std::vector<GeneratedSchema>{std::move(plan),
                                            std::move(pane),
                                            std::move(item),
                                            enumeration<GeneratedAction>("GeneratedAction"),
                                            enumeration<GeneratedPosition>("GeneratedPosition"),
                                            enumeration<GeneratedKind>("GeneratedKind")};
    }();
    return all;
}

// Built once from schemas(), keeping its order. The root is given by name and has to match the
// name of the plan's schema among the definitions.
const JSONValue& GeneratedPlan::schemaJSON() {
    static const JSONValue tree = [] {
        JSONValue::Array definitions;
        for (const auto& schema : schemas()) definitions.push_back(schema.json());
        return JSONValue(
            JSONValue::Object{{"root", "GeneratedPlan"}, {"definitions", std::move(definitions)}});
    }();
    return tree;
}

// No exception of type Failed leaves this method: a failure at any depth, even in an item inside a
// pane, skips the rest of the reading and discards the partly filled plan.
Result<GeneratedPlan, GeneratedContentError> GeneratedPlan::decode(const JSONValue& content,
                                                                   const SystemVersion& system) {
    constexpr std::string_view type = "GeneratedPlan";
    try {
        GeneratedPlan plan;
        // The order of these reads is visible to callers: an answer lacking both "action" and
        // "panes" is reported as missing "action".
        plan.action = readChoice<GeneratedAction>(content, type, "action", "GeneratedAction");
        plan.workspace = readText(content, type, "workspace");
        plan.app = readText(content, type, "app");
        plan.name = readText(content, type, "name");
        plan.vertical = readBool(content, type, "vertical");
        for (const auto& element : readArray(content, type, "panes"))
            plan.panes.push_back(readPane(element));
        return plan;
    } catch (const Failed& failed) {
        GeneratedContentError error{failed.message, std::nullopt};
        // The answer's text is attached only from release 27 on, with "{}" standing in if it
        // cannot be encoded. Earlier releases leave rawContent absent.
        if (system.atLeast(27)) {
            auto text = encodeJSON(content, JSONStyle::compact());
            error.rawContent = text.ok() ? std::move(text).value() : std::string("{}");
        }
        return Failure{std::move(error)};
    }
}

// Goes through JSON text to get a generic tree, so the keys come from the jsonFields tables. If
// that text cannot be decoded the result is an empty object, which decode would reject for its
// missing action.
JSONValue GeneratedPlan::generatedContent() const {
    auto text = encodeJSON(*this);
    auto tree = decodeJSON<JSONValue>(text.value());
    return tree.ok() ? std::move(tree).value() : JSONValue(JSONValue::Object{});
}

VoicePlan GeneratedPlan::plan() const {
    VoicePlan result;
    // The two action enumerations list their cases in different orders, so a cast by number would
    // pick the wrong action. Matching the raw strings avoids that, and a name VoicePlan lacks
    // becomes unknown.
    result.action =
        enumFromRawValue<VoicePlan::Action>(rawValue(action)).value_or(VoicePlan::Action::unknown);
    result.workspace = unlessEmpty(workspace);
    result.app = unlessEmpty(app);
    result.name = unlessEmpty(name);
    result.vertical = vertical;
    for (const auto& generated : panes) {
        VoicePlan::Pane pane;
        // A size of 40 is carried over; 0 or a negative number leaves the pane's size absent.
        if (generated.size > 0) pane.size = generated.size;
        pane.position = enumFromRawValue<VoicePlan::Pane::Position>(rawValue(generated.position))
                            .value_or(VoicePlan::Pane::Position::none);
        for (const auto& item : generated.items) {
            VoicePlan::Item mapped;
            mapped.kind = enumFromRawValue<VoicePlan::Item::Kind>(rawValue(item.kind))
                              .value_or(VoicePlan::Item::Kind::app);
            // The value is copied even when empty, as for a terminal, unlike the three texts below
            // it, which become absent.
            mapped.value = item.value;
            mapped.command = unlessEmpty(item.command);
            mapped.folder = unlessEmpty(item.folder);
            mapped.terminalApp = unlessEmpty(item.terminalApp);
            pane.items.push_back(std::move(mapped));
        }
        result.panes.push_back(std::move(pane));
    }
    return result;
}

}  // namespace orvane
