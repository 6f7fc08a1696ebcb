#include "Codec/JSONWriter.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>
#include <vector>

#include "Codec/DecodeFailure.h"

namespace orvane {

namespace {

/// Builds a tree of the library's values; `Json` decides whether members stay in insertion
/// order or are sorted.
template <class Json>
struct Builder {
    Json root;
    std::vector<Json*> open;
    std::optional<std::string> pendingKey;
    bool started = false;

    Json& slot() {
        if (open.empty()) {
            if (started) throw EncodeFailure{"a JSON text holds one top-level value"};
            started = true;
            return root;
        }
        Json& container = *open.back();
        if (container.is_object()) {
            if (!pendingKey) throw EncodeFailure{"an object member needs a key"};
            Json& member = container[*pendingKey];
            pendingKey.reset();
            return member;
        }
        container.push_back(Json());
        return container.back();
    }

    template <class V>
    void put(V&& value) { slot() = std::forward<V>(value); }

    void begin(Json value) {
        Json& target = slot();
        target = std::move(value);
        open.push_back(&target);
    }

    void end() {
        if (open.empty()) throw EncodeFailure{"unbalanced end of a JSON container"};
        open.pop_back();
    }
};

}  // namespace

struct JSONWriter::Storage {
    std::variant<Builder<nlohmann::ordered_json>, Builder<nlohmann::json>> builder;
};

JSONWriter::JSONWriter(bool sortedKeys) : storage_(std::make_unique<Storage>()) {
    if (sortedKeys) storage_->builder.emplace<1>();
}

JSONWriter::~JSONWriter() = default;

void JSONWriter::beginObject() {
    std::visit([](auto& b) { b.begin(decltype(b.root)::object()); }, storage_->builder);
}
void JSONWriter::endObject() {
    std::visit([](auto& b) { b.end(); }, storage_->builder);
}
void JSONWriter::beginArray() {
    std::visit([](auto& b) { b.begin(decltype(b.root)::array()); }, storage_->builder);
}
void JSONWriter::endArray() {
    std::visit([](auto& b) { b.end(); }, storage_->builder);
}
void JSONWriter::key(std::string_view name) {
    std::visit([&](auto& b) { b.pendingKey.emplace(name); }, storage_->builder);
}
void JSONWriter::value(std::string_view text) {
    std::visit([&](auto& b) { b.put(std::string(text)); }, storage_->builder);
}
void JSONWriter::value(bool flag) {
    std::visit([&](auto& b) { b.put(flag); }, storage_->builder);
}
void JSONWriter::value(double number) {
    if (!std::isfinite(number)) throw EncodeFailure{"a number that is not finite has no JSON form"};
    std::visit([&](auto& b) { b.put(number); }, storage_->builder);
}
void JSONWriter::value(int64_t number) {
    std::visit([&](auto& b) { b.put(number); }, storage_->builder);
}
void JSONWriter::value(uint64_t number) {
    std::visit([&](auto& b) { b.put(number); }, storage_->builder);
}
void JSONWriter::null() {
    std::visit([&](auto& b) { b.put(nullptr); }, storage_->builder);
}

Result<std::string, EncodeError> JSONWriter::render(const JSONStyle& style) const {
    try {
        return std::visit(
            [&](const auto& b) -> std::string {
                if (!b.open.empty()) throw EncodeFailure{"a JSON container was left open"};
                using Json = std::decay_t<decltype(b.root)>;
                auto handler = style.replaceInvalidUTF8 ? Json::error_handler_t::replace
                                                        : Json::error_handler_t::strict;
                return b.root.dump(style.pretty ? 2 : -1, ' ', false, handler);
            },
            storage_->builder);
    } catch (const EncodeFailure& failure) {
        return Failure{EncodeError{failure.message}};
    } catch (const nlohmann::json::exception&) {
        return Failure{EncodeError{"text is not valid UTF-8"}};
    }
}

}  // namespace orvane
