/*
 * Reads named values out of the JSON object of an AI tool call and turns them into the C++ types
 * that the catalogue's build functions ask for. Each accessor looks its name up in `raw` through
 * value() and then converts leniently: numbers and booleans can stand in for text, and fractions
 * are cut toward zero for integers. Required reads return a "must be" failure, while optional
 * reads and boolean() turn an unusable value into none or the fallback. decodableText() rewrites
 * the object for typed decoding, and describeFailure() words the errors of such decoding. No
 * method changes the arguments, so reads may come in any order.
 */
#include "AITools/AIToolArguments.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "AI/ArrangeNode.h"

namespace orvane {

namespace {

// 2^63 is exact as a double, while the largest int64_t, one less, would round up to it. integer()
// therefore compares with a strict less-than against this value.
constexpr double twoTo63 = 9223372036854775808.0;

AIToolError mustBe(std::string_view name, std::string_view what) {
    return AIToolError{std::string(name) + " must be " + std::string(what)};
}

/// Plain decimal text of a double: no exponent, no fraction when it has none.
std::string decimalText(double number) {
    // Negative zero is caught here too; it would otherwise print as "-0".
    if (number == 0) return "0";
    // In fixed notation the largest doubles take 309 digits and the smallest ones more than 320
    // characters, so 400 leaves room for both.
    char buffer[400];
    // Without a precision, to_chars writes the fewest digits that read back as the same double:
    // 2.0 gives "2" and 0.1 gives "0.1".
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    if (error != std::errc()) return std::to_string(number);
    return std::string(buffer, end);
}

/// A number of any JSON kind as a double (booleans as 1 and 0); none for other values.
std::optional<double> asDouble(const JSONValue& value) {
    if (const auto* flag = value.getIf<bool>()) return *flag ? 1.0 : 0.0;
    // Integers beyond 2^53 may round here, so integer() has to read the integer kinds itself
    // before it falls back on this function.
    if (const auto* number = value.getIf<int64_t>()) return static_cast<double>(*number);
    if (const auto* number = value.getIf<uint64_t>()) return static_cast<double>(*number);
    if (const auto* number = value.getIf<double>()) return *number;
    return std::nullopt;
}

// Reads a whole decimal number with an optional sign that fits 32 bits. "+42" and "0042" give 42
// and "-0" gives 0; "-1", "4.0", " 7" and a lone sign give none.
std::optional<uint32_t> windowNumberFromText(std::string_view text) {
    if (text.empty()) return std::nullopt;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
        if (text.empty()) return std::nullopt;
    }
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checked after each digit, so the value is at most 2^32 - 1 when the next digit is added
        // and the 64-bit product cannot overflow, however long the text is.
        if (value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    }
    if (negative && value != 0) return std::nullopt;
    return static_cast<uint32_t>(value);
}

}  // namespace

// A null pointer means the name is absent; a JSON null that is present still gives a pointer. The
// pointer leads into `raw`, so it is good only as long as that entry exists.
const JSONValue* AIToolArguments::value(std::string_view name) const {
    auto found = raw.find(name);
    return found == raw.end() ? nullptr : &found->second;
}

// Scalars are accepted as text: true gives "1", 7 gives "7" and 2.5 gives "2.5". An absent name,
// null, an array or an object fails.
Result<std::string, AIToolError> AIToolArguments::string(std::string_view name) const {
    const JSONValue* argument = value(name);
    if (argument) {
        if (const auto* text = argument->getIf<std::string>()) return *text;
        if (const auto* flag = argument->getIf<bool>()) return std::string(*flag ? "1" : "0");
        if (const auto* number = argument->getIf<int64_t>()) return std::to_string(*number);
        if (const auto* number = argument->getIf<uint64_t>()) return std::to_string(*number);
        if (const auto* number = argument->getIf<double>()) return decimalText(*number);
    }
    return Failure{mustBe(name, "a string")};
}

// None stands for an absent name and for null, but also for an array or object that string()
// refuses, so the caller gets no error for a value of the wrong kind.
std::optional<std::string> AIToolArguments::optionalString(std::string_view name) const {
    const JSONValue* argument = value(name);
    if (!argument || argument->isNull()) return std::nullopt;
    auto text = string(name);
    if (!text) return std::nullopt;
    return std::move(*text);
}

// Accepts a number or its text. Fractions are dropped, so 12.9 gives 12, and true gives 1. Only
// the form and the 32-bit range are checked, not whether such a window exists.
Result<uint32_t, AIToolError> AIToolArguments::windowID(std::string_view name) const {
    constexpr double largest = std::numeric_limits<uint32_t>::max();
    if (const JSONValue* argument = value(name)) {
        if (const auto* text = argument->getIf<std::string>()) {
            if (auto number = windowNumberFromText(*text)) return *number;
        } else if (auto number = asDouble(*argument)) {
            // Integers above 2^53 lose digits as doubles but stay above the range.
            double whole = std::trunc(*number);
            // The range has to be tested before the cast, because converting a double that does
            // not fit the integer type is undefined behaviour.
            if (std::isfinite(whole) && whole >= 0 && whole <= largest)
                return static_cast<uint32_t>(whole);
        }
    }
    return Failure{mustBe(name, "a window id")};
}

// Unlike windowID(), this refuses text: 5 is read but "5" fails. Doubles are cut toward zero, so
// -1.7 gives -1.
Result<int64_t, AIToolError> AIToolArguments::integer(std::string_view name) const {
    if (const JSONValue* argument = value(name)) {
        if (const auto* number = argument->getIf<int64_t>()) return *number;
        if (const auto* number = argument->getIf<uint64_t>()) {
            // A larger unsigned value goes straight to the failure below instead of being tried as
            // a double.
            if (*number <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                return static_cast<int64_t>(*number);
        } else if (argument->getIf<std::string>() == nullptr) {
            if (auto number = asDouble(*argument)) {
                double whole = std::trunc(*number);
                if (std::isfinite(whole) && whole >= -twoTo63 && whole < twoTo63)
                    return static_cast<int64_t>(whole);
            }
        }
    }
    return Failure{mustBe(name, "an integer")};
}

// Every failure of integer() becomes none, so text or an out-of-range number reads the same as an
// absent argument.
std::optional<int64_t> AIToolArguments::optionalInteger(std::string_view name) const {
    auto number = integer(name);
    if (!number) return std::nullopt;
    return *number;
}

// No range is applied here; a caller that needs limits sets them itself, as set_split_ratio does
// with its clamp.
Result<double, AIToolError> AIToolArguments::number(std::string_view name) const {
    if (const JSONValue* argument = value(name)) {
        if (auto number = asDouble(*argument)) return *number;
    }
    return Failure{mustBe(name, "a number")};
}

// Cannot fail. Numbers count as true unless they are zero, while null, arrays, objects and any
// text give the fallback, so the text "false" with a fallback of true reads as true.
bool AIToolArguments::boolean(std::string_view name, bool fallback) const {
    const JSONValue* argument = value(name);
    if (!argument) return fallback;
    if (const auto* flag = argument->getIf<bool>()) return *flag;
    if (argument->getIf<std::string>()) return fallback;
    if (auto number = asDouble(*argument)) return *number != 0;
    return fallback;
}

// Some values arrive as JSON written inside a string. Top-level members whose text starts with "{"
// are replaced by the object they hold, in a copy, so `raw` keeps what the client sent. Text
// nested deeper stays as it is.
Result<std::string, AIToolError> AIToolArguments::decodableText() const {
    JSONValue::Object object = raw;
    for (auto& [key, member] : object) {
        const auto* text = member.getIf<std::string>();
        if (!text || !text->starts_with("{")) continue;
        // Text that does not parse is kept as plain text. `text` points into `member`, so it must
        // not be used after this assignment.
        if (auto parsed = decodeJSON<JSONValue>(*text)) member = std::move(*parsed);
    }
    auto text = encodeJSON(JSONValue(std::move(object)));
    if (!text) return Failure{AIToolError{text.error().message}};
    return std::move(*text);
}

AIToolError AIToolArguments::describeFailure(const DecodeError& error) {
    // Sizes that leave no room are the arrange language's own refusal, not a reading error.
    if (error.message == ArrangeNode::noRoomForUnsizedPanes) return AIToolError{error.message};
    // The codec writes array positions as "[1]"; the client reads every step after a dot.
    std::string path;
    std::string_view rest = error.path;
    while (!rest.empty()) {
        // An array step needs a "[" in front, at least one character before the "]", and nothing
        // but digits between. With "panes[1].size" the letters are copied one by one, "[1]"
        // becomes ".1", and the result is "panes.1.size". Brackets of any other form are copied
        // unchanged.
        std::size_t close = rest.find(']');
        std::size_t digits = rest.find_first_not_of("0123456789", 1);
        if (rest.front() == '[' && close != std::string_view::npos && close > 1 &&
            digits == close) {
            if (!path.empty()) path += '.';
            path += rest.substr(1, close - 1);
            rest.remove_prefix(close + 1);
        } else {
            path += rest.front();
            rest.remove_prefix(1);
        }
    }
    // A failure at the root has an empty path, and then the message follows without a path and its
    // colon.
    return AIToolError{"invalid layout: " +
                       (path.empty() ? error.message : path + ": " + error.message)};
}

}  // namespace orvane
