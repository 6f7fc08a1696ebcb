/*
 * Turns commands into one line of readable text by walking the field tables the protocol records
 * already have for JSON. `render` picks the command's case, `fieldsText` goes through its fields,
 * and `valueText` formats each value by its type, calling `fieldsText` again for nested records.
 * The type choices are made at compile time.
 */
#include "Voice/VoiceCommandText.h"

#include <type_traits>

#include "Codec/JSONCodec.h"

namespace orvane {

namespace {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// Declared ahead because `fieldsText` and `valueText` call each other.
template <class T>
std::string valueText(const T& value);

template <class Record>
std::string fieldsText(const Record& record) {
    std::string text;
    std::apply(
        [&](const auto&... fields) {
            auto one = [&](const auto& field) {
                if (!text.empty()) text += ", ";
                // `_0` marks a field without a label, so its value stands alone.
                if (field.name != std::string_view("_0")) text += std::string(field.name) + ": ";
                text += valueText(record.*(field.pointer));
            };
            (one(fields), ...);
        },
        Record::jsonFields());
    return text;
}

// Escapes quotes and backslashes so the end of a text stays clear: `a"b` becomes `"a\"b"`. Other
// characters pass unchanged.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The order of the branches matters: the JSON fallback comes last and takes only what no earlier
// branch claimed.
template <class T>
std::string valueText(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        return quoted(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_enum_v<T>) {
        return std::string(rawValue(value));
    } else if constexpr (IsOptional<T>::value) {
        // An empty optional is written out as `nil`, so its field still shows.
        return value ? valueText(*value) : std::string("nil");
    } else if constexpr (IsVector<T>::value) {
        std::string text = "[";
        for (std::size_t index = 0; index < value.size(); ++index) {
            if (index > 0) text += ", ";
            text += valueText(value[index]);
        }
        return text + "]";
    } else if constexpr (requires { T::jsonFields(); }) {
        // A nested record gets parentheses but no type name.
        return "(" + fieldsText(value) + ")";
    } else {
        // Numbers and the values with a codec of their own (layout trees, items): their
        // compact JSON, which names every field too.
        auto text = encodeJSON(value, JSONStyle::compact());
        // A value that cannot be encoded shows as `?` and the rest of the line is kept.
        return text.ok() ? std::move(text).value() : std::string("?");
    }
}

}  // namespace

std::string VoiceCommandText::render(const OrvaneCommand& command) {
    return std::visit(
        [](const auto& payload) {
            using Payload = std::decay_t<decltype(payload)>;
            std::string name(Payload::caseName);
            // A command without fields is its bare name, with no empty parentheses.
            if constexpr (std::tuple_size_v<decltype(Payload::jsonFields())> == 0) {
                return name;
            } else {
                return name + "(" + fieldsText(payload) + ")";
            }
        },
        command);
}

std::string VoiceCommandText::summary(const std::vector<OrvaneCommand>& commands) {
    if (commands.empty()) return "no steps";
    std::string text;
    for (const auto& command : commands) {
        if (!text.empty()) text += "; ";
        text += render(command);
    }
    return text;
}

}  // namespace orvane
