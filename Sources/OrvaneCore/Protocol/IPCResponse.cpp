#include "Protocol/IPCResponse.h"

#include <type_traits>

#include "Codec/JSONCodec.h"

namespace orvane {

bool IPCResponse::operator==(const IPCResponse& other) const {
    return id == other.id && ok == other.ok && error == other.error && state == other.state &&
           savedWorkspaces == other.savedWorkspaces && version == other.version &&
           violations == other.violations && message == other.message;
}

Result<std::string, EncodeError> IPCResponse::encoded(const JSONStyle& style) const {
    // The shared text is compact and unsorted with bad bytes replaced: in other styles, and
    // without a text, the answer is encoded whole.
    const bool compact = !style.pretty && !style.sortedKeys && style.replaceInvalidUTF8;
    const std::string* stateText =
        compact && state && renderedState ? renderedState->text(*state) : nullptr;
    if (!stateText) return encodeJSON(*this, style);
    // Member by member in the table's order, as the codec writes a record; the names are
    // plain ASCII.
    // Room for the other members and the socket's closing newline: the state's text is
    // copied once and never moved again.
    std::string out;
    out.reserve(stateText->size() + 1024);
    out += '{';
    std::optional<EncodeError> failure;
    auto member = [&](const auto& field) {
        const auto& value = this->*(field.pointer);
        using Member = std::decay_t<decltype(value)>;
        auto put = [&](std::string_view text) {
            if (out.size() > 1) out += ',';
            out += '"';
            out += field.name;
            out += "\":";
            out += text;
        };
        auto encode = [&](const auto& v) {
            auto text = encodeJSON(v, style);
            if (text.ok())
                put(text.value());
            else if (!failure)
                failure = text.error();
        };
        if constexpr (std::is_same_v<Member, SharedState>) {
            put(*stateText);
        } else if constexpr (IsOptional<Member>::value) {
            if (value) encode(*value);
        } else {
            encode(value);
        }
    };
    std::apply([&](const auto&... fields) { (member(fields), ...); }, jsonFields());
    if (failure) return Failure{*failure};
    out += '}';
    return out;
}

}  // namespace orvane
