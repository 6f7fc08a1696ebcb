/*
 * Writes text as a JSON string literal byte by byte and reads such a literal back through the JSON
 * parser. The two directions share no code: the writer decides each escape itself, while the
 * reader leaves escapes and validity to the parser and only checks the shape around it.
 */
#include "Assistants/AssistantJSONText.h"

#include "Codec/JSONReader.h"

namespace orvane {

std::string AssistantJSONText::literal(std::string_view text, bool escapeSlashes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the control
        // test below as a character, so the test uses the unsigned value.
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '/':
                out += escapeSlashes ? "\\/" : "/";
                break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += hex[byte >> 4];
                    out += hex[byte & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::optional<std::string> AssistantJSONText::decode(std::string_view literal) {
    // A lone quote is both front and back, hence the size test. Leading or trailing whitespace,
    // which JSON allows around a value, is refused here.
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return std::nullopt;
    auto document = JSONDocument::parse(literal);
    if (!document.ok()) return std::nullopt;
    JSONReader root = document->root();
    if (root.kind() != JSONReader::Kind::string) return std::nullopt;
    return root.string();
}

}  // namespace orvane
