/*
 * Adds or removes our entry in an assistant's JSON file by editing its text in place, so the
 * user's formatting and member order survive. The strict parser first proves the text valid and
 * later supplies values to compare, while `Scanner` walks the same bytes to learn the offsets the
 * parser does not give. The two views are joined by position: a member's value offset from one
 * object leads to the object recorded at that offset. `editJSON` then inserts after an opening
 * brace, erases one member's byte range, or reports that nothing needs to change.
 */
#include <cstddef>
#include <map>
#include <set>
#include <utility>

#include "Assistants/AssistantConfig.h"
#include "Assistants/AssistantJSONText.h"
#include "Codec/JSONReader.h"

namespace orvane {

namespace {

/// Deepest value the editor accepts: the top level is depth 0.
constexpr int maxValueDepth = 127;

/// An object met at depth 0 or 1, with what removing each member must delete.
struct Object {
    // Also the key under which the scanner files this object.
    std::size_t start = 0;  ///< offset of the opening brace
    /// Half-open byte range per member: the member and the one comma that separates it.
    std::map<std::string, std::pair<std::size_t, std::size_t>> members;
    // When the value is an object, this offset equals that object's `start`, which is how
    // `editJSON` steps from the root to the servers.
    std::map<std::string, std::size_t> values;  ///< offset where each member's value begins
};

/// Walks the bytes once more after the strict parser accepted them, to find where the top
/// level's members and their members lie. It refuses what the parser lets through (duplicate
/// names keep the last value there) and nesting deep enough to matter.
class Scanner {
  public:
    // Only a view is kept, so the text must outlive the scanner.
    explicit Scanner(std::string_view bytes) : bytes_(bytes) {}

    void spaces() {
        while (index_ < bytes_.size()) {
            char c = bytes_[index_];
            if (c != '\t' && c != '\n' && c != '\r' && c != ' ') return;
            ++index_;
        }
    }

    // Expects the opening quote at the current position and stops just after the closing one.
    bool string() {
        if (index_ >= bytes_.size() || bytes_[index_] != '"') return false;
        ++index_;
        while (index_ < bytes_.size()) {
            char c = bytes_[index_];
            if (c == '\\') {
                index_ += 2;
                continue;
            }
            ++index_;
            if (c == '"') return true;
        }
        return false;
    }

    // Moves past one value of any type and leaves the index right after it. Numbers and words are
    // only measured up to the next delimiter, not checked, because the parser has already accepted
    // the text.
    bool value(int depth) {
        if (depth > maxValueDepth) return false;
        if (index_ >= bytes_.size()) return false;
        char c = bytes_[index_];
        if (c == '"') return string();
        if (c == '{' || c == '[') return container(depth, c == '{');
        std::size_t start = index_;
        while (index_ < bytes_.size()) {
            char b = bytes_[index_];
            if (b == '\t' || b == '\n' || b == '\r' || b == ' ' || b == ',' || b == ']' ||
                b == '}') {
                break;
            }
            ++index_;
        }
        // An empty token means a delimiter stood where a value was expected.
        return index_ > start;
    }

    std::size_t index() const { return index_; }
    const std::map<std::size_t, Object>& objects() const { return objects_; }

  private:
    // Works out, for each member of an object, the range whose removal leaves valid JSON. In
    // {"a":1,"b":2} the range of "a" is [1, 7), taking the comma after it, and that of "b" is [6,
    // 12), taking the comma before it. Erasing either leaves {"b":2} or {"a":1}. Arrays take the
    // same path but record nothing.
    bool container(int depth, bool isObject) {
        const char closing = isObject ? '}' : ']';
        Object object;
        object.start = index_;
        std::set<std::string> names;
        ++index_;
        spaces();
        if (index_ < bytes_.size() && bytes_[index_] == closing) {
            ++index_;
            record(depth, isObject, std::move(object));
            return true;
        }
        bool first = true;
        std::size_t previousComma = 0;
        while (true) {
            const std::size_t memberStart = index_;
            std::string name;
            if (isObject) {
                std::size_t nameStart = index_;
                if (!string()) return false;
                auto decoded =
                    AssistantJSONText::decode(bytes_.substr(nameStart, index_ - nameStart));
                if (!decoded || !names.insert(*decoded).second) return false;
                name = std::move(*decoded);
                spaces();
                if (index_ >= bytes_.size() || bytes_[index_] != ':') return false;
                ++index_;
                spaces();
                object.values[name] = index_;
            }
            if (!value(depth + 1)) return false;
            const std::size_t valueEnd = index_;
            spaces();
            if (index_ >= bytes_.size()) return false;
            if (bytes_[index_] == ',') {
                // A member followed by a comma owns that comma, whether or not another member
                // stands before it.
                if (isObject) object.members[name] = {memberStart, index_ + 1};
                previousComma = index_;
                ++index_;
                spaces();
                if (index_ < bytes_.size() && bytes_[index_] == closing) return false;
                first = false;
                continue;
            }
            if (bytes_[index_] == closing) {
                // The last member has no comma after it and takes the previous one instead. A sole
                // member has neither: in {"a":1} its range is [1, 6), and erasing it leaves {}.
                if (isObject)
                    object.members[name] = {first ? memberStart : previousComma, valueEnd};
                ++index_;
                record(depth, isObject, std::move(object));
                return true;
            }
            return false;
        }
    }

    void record(int depth, bool isObject, Object object) {
        // Deeper objects are walked for duplicates and depth but not kept, as edits touch only the
        // root and the object directly under it.
        if (isObject && depth <= 1) objects_[object.start] = std::move(object);
    }

    std::string_view bytes_;
    std::size_t index_ = 0;
    std::map<std::size_t, Object> objects_;
};

std::optional<JSONReader> memberOf(const JSONReader& object, std::string_view name) {
    for (auto& [key, value] : object.members()) {
        if (key == name) return value;
    }
    return std::nullopt;
}

bool isString(const std::optional<JSONReader>& value, std::string_view text) {
    // The kind is checked before the text is read, so a number or null is simply not equal.
    return value && value->kind() == JSONReader::Kind::string && value->string() == text;
}

/// Whether a parsed value is structurally the entry we write under `key`.
bool isOurEntry(const JSONReader& value, std::string_view key, std::string_view binary) {
    // Exactly two members are required, so an entry to which the user added a setting is no longer
    // ours and will be neither accepted nor deleted.
    if (value.kind() != JSONReader::Kind::object || value.members().size() != 2) return false;
    if (key == "mcp") {
        auto command = memberOf(value, "command");
        return isString(memberOf(value, "type"), "local") && command &&
               command->kind() == JSONReader::Kind::array && command->size() == 1 &&
               isString(command->element(0), binary);
    }
    auto args = memberOf(value, "args");
    return isString(memberOf(value, "command"), binary) && args &&
           args->kind() == JSONReader::Kind::array && args->size() == 0;
}

/// The entry in compact form, slashes escaped.
std::string entryText(std::string_view key, std::string_view binary) {
    // For the path /opt/x the "mcp" form is {"type":"local","command":["\/opt\/x"]}, and the other
    // form is {"command":"\/opt\/x","args":[]}. Both must stay in step with `isOurEntry`, or the
    // next run would treat our own entry as a conflict.
    std::string path = AssistantJSONText::literal(binary, true);
    if (key == "mcp") return "{\"type\":\"local\",\"command\":[" + path + "]}";
    return "{\"command\":" + path + ",\"args\":[]}";
}

}  // namespace

Result<std::optional<std::string>, AssistantConfig::Failure> AssistantConfig::editJSON(
    std::string_view bytes, bool connect) const {
    auto document = JSONDocument::parse(bytes);
    if (!document.ok() || !document->root().isObject())
        return orvane::Failure{AssistantConfig::Failure::invalid};
    const JSONReader root = document->root();

    Scanner scanner(bytes);
    scanner.spaces();
    const std::size_t topStart = scanner.index();
    if (!scanner.value(0)) return orvane::Failure{AssistantConfig::Failure::invalid};
    scanner.spaces();
    auto top = scanner.objects().find(topStart);
    // The walk must end exactly at the end of the text; otherwise the offsets do not describe the
    // document the parser saw.
    if (scanner.index() != bytes.size() || top == scanner.objects().end()) {
        return orvane::Failure{AssistantConfig::Failure::invalid};
    }
    const Object& topObject = top->second;

    // New text goes first in the object, right after its brace, so no existing member has to be
    // located. The comma is added only if a member follows: {} becomes {new}, and {"a":1} becomes
    // {new,"a":1}.
    auto insertAt = [&](std::size_t brace, std::string text,
                        bool hasMembers) -> std::optional<std::string> {
        if (hasMembers) text += ',';
        std::string out(bytes);
        out.insert(brace + 1, text);
        return out;
    };

    auto rootValue = topObject.values.find(key);
    // Without the root key there is nothing to disconnect, while connect has to create the servers
    // object along with the entry.
    if (rootValue == topObject.values.end()) {
        if (!connect) return std::optional<std::string>();
        return insertAt(
            topObject.start,
            AssistantJSONText::literal(key, false) + ":{\"orvane\":" + entryText(key, binary) + "}",
            !topObject.members.empty());
    }
    auto servers = scanner.objects().find(rootValue->second);
    auto parsedServers = memberOf(root, key);
    // A root key holding a string, array or null has no recorded object at its offset. It is
    // refused rather than overwritten.
    if (servers == scanner.objects().end() || !parsedServers || !parsedServers->isObject()) {
        return orvane::Failure{AssistantConfig::Failure::invalid};
    }
    const Object& serverObject = servers->second;
    auto entry = serverObject.members.find("orvane");
    if (entry == serverObject.members.end()) {
        if (!connect) return std::optional<std::string>();
        return insertAt(serverObject.start, "\"orvane\":" + entryText(key, binary),
                        !serverObject.members.empty());
    }
    auto parsedEntry = memberOf(*parsedServers, "orvane");
    // An entry under our name with other contents blocks both connect and disconnect, so the
    // user's version is left alone.
    if (!parsedEntry || !isOurEntry(*parsedEntry, key, binary))
        return orvane::Failure{AssistantConfig::Failure::conflict};
    if (connect) return std::optional<std::string>();
    std::string out(bytes);
    // Only our member goes. If it was the sole server, an empty object stays under the root key.
    out.erase(entry->second.first, entry->second.second - entry->second.first);
    return std::optional<std::string>(std::move(out));
}

}  // namespace orvane
