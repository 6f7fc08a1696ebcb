#pragma once

// The codec: one way to turn any value of the model, the commands and the stores into JSON
// text and back.
//
//   encodeJSON(value, JSONStyle::prettySorted())  -> Result<std::string, EncodeError>
//   decodeJSON<T>(text)                           -> Result<T, DecodeError>
//   readJSON<T>(reader) / writeJSON(writer, value)   to embed values in larger documents
//
// A type takes part by one of:
//   - a record: `static constexpr auto jsonFields()` returning a tuple of `jsonField(...)`;
//     `std::optional` members are optional keys (written only when present, read as absent
//     when missing or null), every other member is a required key; unknown keys are ignored;
//   - an enumeration: a function `jsonRawValues(E)` found by lookup, returning its raw texts
//     in case order;
//   - anything else: a specialisation of `JSONCodec<T>` with `write` and `read`.
// Built in: strings, booleans, doubles (finite only), checked integers, vectors, sets, maps
// keyed by strings (objects) and maps keyed by integers (flat arrays of alternating keys and
// values).

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "Codec/DecodeError.h"
#include "Codec/DecodeFailure.h"
#include "Codec/JSONField.h"
#include "Codec/JSONReader.h"
#include "Codec/JSONWriter.h"
#include "Support/Result.h"

namespace orvane {

template <class T>
void writeJSON(JSONWriter& writer, const T& value) {
    JSONCodec<T>::write(writer, value);
}

/// Reads a value; throws `DecodeFailure` (for use inside codecs).
template <class T>
T readValue(const JSONReader& reader) {
    return JSONCodec<T>::read(reader);
}

/// Runs a read, adding `segment` to the path of any failure that comes out of it.
template <class F>
decltype(auto) withDecodePath(std::string_view segment, F&& read) {
    try {
        return read();
    } catch (DecodeFailure& failure) {
        failure.reversedPath.emplace_back(segment);
        throw;
    }
}

inline std::string indexSegment(std::size_t index) {
    return "[" + std::to_string(index) + "]";
}

/// Runs the read of element `index`, adding "[index]" to the path of any failure (the text
/// is made only then).
template <class F>
decltype(auto) withDecodeIndex(std::size_t index, F&& read) {
    try {
        return read();
    } catch (DecodeFailure& failure) {
        failure.reversedPath.push_back(indexSegment(index));
        throw;
    }
}

/// Reads a required member.
template <class T>
T readMember(const JSONReader& object, std::string_view key) {
    JSONReader value = object.required(key);
    return withDecodePath(key, [&] { return readValue<T>(value); });
}

/// Reads an optional member: absent when missing or null.
template <class T>
std::optional<T> readOptionalMember(const JSONReader& object, std::string_view key) {
    auto value = object.member(key);
    if (!value) return std::nullopt;
    return withDecodePath(key, [&] { return readValue<T>(*value); });
}

/// The one recognised member of a variant object such as {"leaf": {...}}: its position in
/// `caseNames` and its value. Members of other names are ignored; none or several
/// recognised members fail.
template <std::size_t N>
std::pair<std::size_t, JSONReader> readVariantCase(
    const JSONReader& object, const std::array<std::string_view, N>& caseNames) {
    std::optional<std::pair<std::size_t, JSONReader>> found;
    bool several = false;
    for (const auto& [name, value] : object.members()) {
        for (std::size_t index = 0; index < N; ++index) {
            if (caseNames[index] != name) continue;
            if (found) several = true;
            found.emplace(index, value);
        }
    }
    if (!found || several) object.fail("Invalid number of keys found, expected one.");
    return *found;
}

std::string decodePathText(const DecodeFailure& failure);

template <class T>
Result<T, DecodeError> readJSON(const JSONReader& reader) {
    try {
        return readValue<T>(reader);
    } catch (const DecodeFailure& failure) {
        return Failure{DecodeError{decodePathText(failure), failure.message}};
    }
}

template <class T>
Result<T, DecodeError> decodeJSON(std::string_view text) {
    auto document = JSONDocument::parse(text);
    if (!document) return Failure{document.error()};
    return readJSON<T>(document->root());
}

template <class T>
Result<std::string, EncodeError> encodeJSON(const T& value, const JSONStyle& style = {}) {
    try {
        JSONWriter writer(style.sortedKeys);
        writeJSON(writer, value);
        return writer.render(style);
    } catch (const EncodeFailure& failure) {
        return Failure{EncodeError{failure.message}};
    }
}

// ---- Built-in codecs -------------------------------------------------------------------

template <>
struct JSONCodec<std::string> {
    static void write(JSONWriter& w, const std::string& v) { w.value(std::string_view(v)); }
    static std::string read(const JSONReader& r) { return r.string(); }
};

template <>
struct JSONCodec<bool> {
    static void write(JSONWriter& w, bool v) { w.value(v); }
    static bool read(const JSONReader& r) { return r.boolean(); }
};

template <>
struct JSONCodec<double> {
    static void write(JSONWriter& w, double v) { w.value(v); }
    static double read(const JSONReader& r) { return r.number(); }
};

template <class I>
struct JSONCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static void write(JSONWriter& w, I v) {
        if constexpr (std::is_signed_v<I>)
            w.value(static_cast<int64_t>(v));
        else
            w.value(static_cast<uint64_t>(v));
    }
    static I read(const JSONReader& r) {
        if constexpr (std::is_signed_v<I>) {
            return static_cast<I>(
                r.integer(std::numeric_limits<I>::min(), std::numeric_limits<I>::max()));
        } else {
            return static_cast<I>(r.unsignedInteger(std::numeric_limits<I>::max()));
        }
    }
};

template <class E>
struct JSONCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void write(JSONWriter& w, E v) {
        const auto& names = jsonRawValues(E{});
        w.value(names[static_cast<std::size_t>(v)]);
    }
    static E read(const JSONReader& r) {
        const std::string_view text = r.stringView();
        const auto& names = jsonRawValues(E{});
        for (std::size_t index = 0; index < names.size(); ++index) {
            if (names[index] == text) return static_cast<E>(index);
        }
        r.fail("\"" + std::string(text) + "\" is not a known value");
    }
};

/// The raw text of an enumeration case, and the case of a raw text (exact match).
template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
std::string_view rawValue(E value) {
    return jsonRawValues(E{})[static_cast<std::size_t>(value)];
}
template <class E>
std::optional<E> enumFromRawValue(std::string_view text) {
    const auto& names = jsonRawValues(E{});
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (names[index] == text) return static_cast<E>(index);
    }
    return std::nullopt;
}

template <class T>
struct JSONCodec<std::optional<T>> {
    static void write(JSONWriter& w, const std::optional<T>& v) {
        if (v)
            writeJSON(w, *v);
        else
            w.null();
    }
    static std::optional<T> read(const JSONReader& r) {
        if (r.isNull()) return std::nullopt;
        return readValue<T>(r);
    }
};

template <class T>
struct JSONCodec<std::vector<T>> {
    static void write(JSONWriter& w, const std::vector<T>& v) {
        w.beginArray();
        for (const auto& element : v) writeJSON(w, element);
        w.endArray();
    }
    static std::vector<T> read(const JSONReader& r) {
        std::size_t count = r.size();
        std::vector<T> result;
        result.reserve(count);
        for (std::size_t index = 0; index < count; ++index) {
            JSONReader element = r.element(index);
            result.push_back(withDecodeIndex(index, [&] { return readValue<T>(element); }));
        }
        return result;
    }
};

template <class T>
struct JSONCodec<std::set<T>> {
    static void write(JSONWriter& w, const std::set<T>& v) {
        w.beginArray();
        for (const auto& element : v) writeJSON(w, element);
        w.endArray();
    }
    static std::set<T> read(const JSONReader& r) {
        std::size_t count = r.size();
        std::set<T> result;
        for (std::size_t index = 0; index < count; ++index) {
            JSONReader element = r.element(index);
            result.insert(withDecodeIndex(index, [&] { return readValue<T>(element); }));
        }
        return result;
    }
};

/// Maps keyed by text are objects.
template <class V>
struct JSONCodec<std::map<std::string, V>> {
    static void write(JSONWriter& w, const std::map<std::string, V>& v) {
        w.beginObject();
        for (const auto& [key, value] : v) {
            w.key(key);
            writeJSON(w, value);
        }
        w.endObject();
    }
    static std::map<std::string, V> read(const JSONReader& r) {
        std::map<std::string, V> result;
        for (const auto& [key, value] : r.members()) {
            result.insert_or_assign(std::string(key),
                                    withDecodePath(key, [&] { return readValue<V>(value); }));
        }
        return result;
    }
};

/// Maps keyed by numbers (window numbers) are flat arrays: key, value, key, value, ...
/// An odd length fails; a key that repeats keeps the later value.
template <class K, class V>
struct JSONCodec<std::map<K, V>, std::enable_if_t<std::is_integral_v<K>>> {
    static void write(JSONWriter& w, const std::map<K, V>& v) {
        w.beginArray();
        for (const auto& [key, value] : v) {
            writeJSON(w, key);
            writeJSON(w, value);
        }
        w.endArray();
    }
    static std::map<K, V> read(const JSONReader& r) {
        std::size_t count = r.size();
        if (count % 2 != 0) r.fail("a map of window numbers needs an even number of elements");
        std::map<K, V> result;
        for (std::size_t index = 0; index < count; index += 2) {
            JSONReader keyReader = r.element(index);
            JSONReader valueReader = r.element(index + 1);
            K key = withDecodeIndex(index, [&] { return readValue<K>(keyReader); });
            // Keys mostly come in ascending order: each goes in at the end.
            result.insert_or_assign(result.end(), key, withDecodeIndex(index + 1, [&] {
                                        return readValue<V>(valueReader);
                                    }));
        }
        return result;
    }
};

/// Shared immutable subtrees (recursive values) are written as the value they point to.
template <class T>
struct JSONCodec<std::shared_ptr<const T>> {
    static void write(JSONWriter& w, const std::shared_ptr<const T>& v) {
        if (v)
            writeJSON(w, *v);
        else
            w.null();
    }
    static std::shared_ptr<const T> read(const JSONReader& r) {
        return std::make_shared<const T>(readValue<T>(r));
    }
};

/// A coordinate or a length: numbers that are not sane geometry fail, so that no frame
/// read from outside can make later frames infinite.
inline double readGeometryMember(const JSONReader& value, std::string_view key) {
    return withDecodePath(key, [&] {
        const double number = value.number();
        if (!isReadableGeometry(number))
            value.fail("a coordinate or length must lie within ±1000000000 points");
        return number;
    });
}

template <class T, class = void>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
/// A holder that reads like an optional (a shared model) says so with `jsonOptional`.
template <class T>
struct IsOptional<T, std::enable_if_t<T::jsonOptional>> : std::true_type {};

/// Records described by a table of labelled fields.
template <class T>
struct JSONCodec<T, std::void_t<decltype(T::jsonFields())>> {
    static void write(JSONWriter& w, const T& record) {
        w.beginObject();
        std::apply([&](const auto&... fields) { (writeField(w, record, fields), ...); },
                   T::jsonFields());
        w.endObject();
    }
    static T read(const JSONReader& r) {
        if (!r.isObject()) r.fail("expected an object");
        static constexpr auto names = std::apply(
            [](const auto&... fields) {
                return std::array<std::string_view, sizeof...(fields)>{fields.name...};
            },
            T::jsonFields());
        std::array<std::optional<JSONReader>, names.size()> found;
        r.members(names.data(), names.size(), found.data());
        T record{};
        std::size_t index = 0;
        std::apply([&](const auto&... fields) { (readField(found[index++], record, fields), ...); },
                   T::jsonFields());
        return record;
    }

  private:
    template <class M>
    static void writeField(JSONWriter& w, const T& record, const JSONField<T, M>& field) {
        const M& value = record.*(field.pointer);
        if constexpr (IsOptional<M>::value) {
            if (!value) return;
            w.key(field.name);
            writeJSON(w, *value);
        } else {
            w.key(field.name);
            writeJSON(w, value);
        }
    }
    template <class M>
    static void readField(const std::optional<JSONReader>& value, T& record,
                          const JSONField<T, M>& field) {
        if constexpr (std::is_same_v<M, double> || std::is_same_v<M, std::optional<double>>) {
            if (field.geometry) {
                if constexpr (IsOptional<M>::value) {
                    record.*(field.pointer) =
                        value ? std::optional<double>{readGeometryMember(*value, field.name)}
                              : std::nullopt;
                } else {
                    if (!value) JSONReader::failMissing(field.name);
                    record.*(field.pointer) = readGeometryMember(*value, field.name);
                }
                return;
            }
        }
        if constexpr (IsOptional<M>::value) {
            using V = typename M::value_type;
            if (!value) {
                record.*(field.pointer) = std::nullopt;
                return;
            }
            record.*(field.pointer) =
                withDecodePath(field.name, [&] { return readValue<V>(*value); });
        } else {
            if (!value) JSONReader::failMissing(field.name);
            record.*(field.pointer) =
                withDecodePath(field.name, [&] { return readValue<M>(*value); });
        }
    }
};

}  // namespace orvane
