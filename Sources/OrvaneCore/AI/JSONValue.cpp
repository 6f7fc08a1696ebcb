/*
 * Converts between a JSON value tree and the codec's reader and writer, recursing through arrays
 * and objects in both directions. Writing picks its output by the alternative held; reading picks
 * the alternative by the reader's kind, with integers split further by sign and size so that they
 * are not rounded through a double.
 */
#include "AI/JSONValue.h"

#include "Codec/JSONCodec.h"
#include "Support/Overloaded.h"

namespace orvane {

void JSONCodec<JSONValue>::write(JSONWriter& w, const JSONValue& value) {
    std::visit(Overloaded{
                   [&](std::nullptr_t) { w.null(); },
                   [&](bool flag) { w.value(flag); },
                   [&](int64_t number) { w.value(number); },
                   [&](uint64_t number) { w.value(number); },
                   [&](double number) { w.value(number); },
                   [&](const std::string& text) { w.value(std::string_view(text)); },
                   [&](const JSONValue::Array& array) {
                       w.beginArray();
                       for (const auto& element : array) write(w, element);
                       w.endArray();
                   },
                   [&](const JSONValue::Object& object) {
                       // The object is a sorted map, so members are written in key order, not in
                       // the order they were read.
                       w.beginObject();
                       for (const auto& [key, member] : object) {
                           w.key(key);
                           write(w, member);
                       }
                       w.endObject();
                   },
               },
               value.storage());
}

JSONValue JSONCodec<JSONValue>::read(const JSONReader& r) {
    switch (r.kind()) {
        case JSONReader::Kind::null:
            return JSONValue();
        case JSONReader::Kind::boolean:
            return JSONValue(r.boolean());
        case JSONReader::Kind::integer:
            // The double serves only to tell the sign; the exact value is then read as an integer
            // of the matching signedness.
            if (r.number() < 0) return JSONValue(r.integer(INT64_MIN, INT64_MAX));
            // Only values above INT64_MAX stay unsigned: 5 becomes int64_t, 9223372036854775808
            // becomes uint64_t. Equality also compares the alternative held, so each number needs
            // this one fixed choice.
            if (uint64_t number = r.unsignedInteger(UINT64_MAX); number > INT64_MAX)
                return JSONValue(number);
            else
                return JSONValue(static_cast<int64_t>(number));
        case JSONReader::Kind::number:
            return JSONValue(r.number());
        case JSONReader::Kind::string:
            return JSONValue(r.string());
        case JSONReader::Kind::array: {
            JSONValue::Array array;
            std::size_t count = r.size();
            array.reserve(count);
            for (std::size_t index = 0; index < count; ++index) {
                JSONReader element = r.element(index);
                // The index goes along as a path segment for the nested read, as the key does for
                // object members below.
                array.push_back(withDecodePath(indexSegment(index), [&] { return read(element); }));
            }
            return JSONValue(std::move(array));
        }
        case JSONReader::Kind::object: {
            JSONValue::Object object;
            for (const auto& [key, member] : r.members()) {
                // If a key comes up twice, the later member replaces the earlier one.
                object.insert_or_assign(std::string(key),
                                        withDecodePath(key, [&] { return read(member); }));
            }
            return JSONValue(std::move(object));
        }
    }
    // Each listed kind returns above; this covers a kind value outside them and yields null.
    return JSONValue();
}

}  // namespace orvane
