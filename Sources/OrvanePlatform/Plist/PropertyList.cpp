#include "Plist/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>

namespace orvane::platform {

namespace {

struct NodeDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

PropertyListError error(std::string message) {
    return PropertyListError{std::move(message)};
}

/// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUTF8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        std::size_t length;
        char32_t scalar;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, scalar = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, scalar = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, scalar = c & 0x07;
        } else {
            return false;
        }
        if (static_cast<std::size_t>(end - p) < length) return false;
        for (std::size_t i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            scalar = (scalar << 6) | (p[i] & 0x3F);
        }
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (scalar < smallest[length] || scalar > 0x10FFFF ||
            (scalar >= 0xD800 && scalar <= 0xDFFF))
            return false;
        p += length;
    }
    return true;
}

Result<Node, PropertyListError> toNode(const PlistValue& value, int depth);

Result<Node, PropertyListError> checkedText(const std::string& text, const char* what) {
    if (text.find('\0') != std::string::npos)
        return Failure{error(std::string(what) + " holds a NUL character")};
    if (!isValidUTF8(text)) return Failure{error(std::string(what) + " is not UTF-8")};
    return Node(nullptr);
}

Result<Node, PropertyListError> toNode(const PlistValue& value, int depth) {
    if (depth > PropertyList::maximumDepth) return Failure{error("values nested too deeply")};
    if (auto b = value.boolean()) return Node(plist_new_bool(*b ? 1 : 0));
    // The library keeps every integer as 64 unsigned bits and writes the signed ones as the
    // 8-byte integers of the format, which is what readers take for negative values.
    if (auto i = value.integer()) return Node(plist_new_uint(static_cast<std::uint64_t>(*i)));
    if (auto r = value.real()) return Node(plist_new_real(*r));
    if (auto s = value.string()) {
        if (auto checked = checkedText(*s, "a text"); !checked) return Failure{checked.error()};
        return Node(plist_new_string(s->c_str()));
    }
    if (auto d = value.data())
        return Node(plist_new_data(reinterpret_cast<const char*>(d->data()), d->size()));
    if (auto a = value.array()) {
        Node node(plist_new_array());
        for (const auto& item : *a) {
            auto child = toNode(item, depth + 1);
            if (!child) return child;
            plist_array_append_item(node.get(), child->release());
        }
        return node;
    }
    const auto& dict = *value.dict();
    Node node(plist_new_dict());
    for (const auto& [key, item] : dict) {
        if (auto checked = checkedText(key, "a key"); !checked) return Failure{checked.error()};
        auto child = toNode(item, depth + 1);
        if (!child) return child;
        plist_dict_set_item(node.get(), key.c_str(), child->release());
    }
    return node;
}

Result<PlistValue, PropertyListError> fromNode(plist_t node, int depth) {
    if (depth > PropertyList::maximumDepth) return Failure{error("values nested too deeply")};
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return PlistValue(b != 0);
        }
        case PLIST_UINT: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return PlistValue(static_cast<std::int64_t>(u));
        }
        case PLIST_REAL: {
            double r = 0;
            plist_get_real_val(node, &r);
            return PlistValue(r);
        }
        case PLIST_STRING: {
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            return PlistValue(std::string(text ? text : "", text ? length : 0));
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
            return PlistValue(bytes ? PlistData(begin, begin + length) : PlistData{});
        }
        case PLIST_ARRAY: {
            PlistArray array;
            const auto count = plist_array_get_size(node);
            array.reserve(count);
            for (std::uint32_t i = 0; i < count; ++i) {
                auto item = fromNode(plist_array_get_item(node, i), depth + 1);
                if (!item) return item;
                array.push_back(std::move(item).value());
            }
            return PlistValue(std::move(array));
        }
        case PLIST_DICT: {
            PlistDict dict;
            dict.reserve(plist_dict_get_size(node));
            plist_dict_iter iterator = nullptr;
            plist_dict_new_iter(node, &iterator);
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iterator, &key, &item);
                if (!item) {
                    std::free(key);
                    break;
                }
                std::string name(key ? key : "");
                std::free(key);
                auto converted = fromNode(item, depth + 1);
                if (!converted) {
                    std::free(iterator);
                    return converted;
                }
                dict.insert_or_assign(name, std::move(converted).value());
            }
            std::free(iterator);
            return PlistValue(std::move(dict));
        }
        default:
            return Failure{
                error("a value of a type this program does not keep (date or identifier)")};
    }
}

std::uint64_t bigEndian(const std::uint8_t* p, std::size_t size) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i) v = (v << 8) | p[i];
    return v;
}

/// A binary property list's trailer, checked enough that every offset and reference read
/// through it stays within the bytes.
struct BinaryLayout {
    std::span<const std::uint8_t> bytes;
    std::size_t offsetSize = 0, referenceSize = 0;
    std::uint64_t objects = 0, table = 0;

    static std::optional<BinaryLayout> of(std::span<const std::uint8_t> bytes) {
        constexpr std::size_t trailerSize = 32;
        if (bytes.size() < 8 + trailerSize || std::memcmp(bytes.data(), "bplist00", 8) != 0)
            return std::nullopt;
        const auto* trailer = bytes.data() + bytes.size() - trailerSize;
        BinaryLayout layout{bytes, trailer[6], trailer[7], bigEndian(trailer + 8, 8),
                            bigEndian(trailer + 24, 8)};
        if (layout.offsetSize < 1 || layout.offsetSize > 8 || layout.referenceSize < 1 ||
            layout.referenceSize > 8 || layout.table >= bytes.size() - trailerSize)
            return std::nullopt;
        const std::uint64_t room = (bytes.size() - trailerSize - layout.table) / layout.offsetSize;
        layout.objects = std::min(layout.objects, room);
        return layout;
    }

    /// The offset of object `index`, or nothing when the table has no such entry.
    std::optional<std::uint64_t> offset(std::uint64_t index) const {
        if (index >= objects) return std::nullopt;
        return bigEndian(bytes.data() + table + index * offsetSize, offsetSize);
    }

    /// The count an object's marker at `at` gives, and where its contents begin: the low
    /// four bits, or, when they are all set, the integer object that follows.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> count(std::uint64_t at) const {
        if (at >= bytes.size()) return std::nullopt;
        const std::uint64_t low = bytes[at] & 0x0F;
        if (low != 0x0F) return std::pair{low, at + 1};
        if (at + 2 > bytes.size() || (bytes[at + 1] & 0xF0) != 0x10) return std::nullopt;
        const std::uint64_t width = std::uint64_t{1} << (bytes[at + 1] & 0x0F);
        if (width > 8 || at + 2 + width > bytes.size()) return std::nullopt;
        return std::pair{bigEndian(bytes.data() + at + 2, width), at + 2 + width};
    }
};

/// Whether a binary property list holds a 16-byte integer outside the signed 64-bit range.
/// The library reads only the low half of such an integer, so the check is made on the
/// bytes: every object the offset table names is looked at. A malformed table is left to
/// the library to refuse.
bool holdsUnrepresentableInteger(std::span<const std::uint8_t> bytes) {
    const auto layout = BinaryLayout::of(bytes);
    if (!layout) return false;
    for (std::uint64_t i = 0; i < layout->objects; ++i) {
        const std::uint64_t offset = *layout->offset(i);
        if (offset >= bytes.size() || bytes.size() - offset < 17 || bytes[offset] != 0x14) continue;
        const std::uint64_t high = bigEndian(bytes.data() + offset + 1, 8);
        const std::uint64_t low = bigEndian(bytes.data() + offset + 9, 8);
        const std::uint64_t signExtension = (low >> 63) ? ~std::uint64_t{0} : 0;
        if (high != signExtension) return true;
    }
    return false;
}

/// Whether a key of some dictionary of a binary property list holds a NUL. Keys end at NUL
/// underneath: such a key would be read cut short, and one in UTF-16 stops the library on
/// an assertion. The check is made on the bytes, before the library reads them.
bool holdsKeyWithNUL(std::span<const std::uint8_t> bytes) {
    const auto layout = BinaryLayout::of(bytes);
    if (!layout) return false;
    auto keyHoldsNUL = [&](std::uint64_t reference) {
        const auto at = layout->offset(reference);
        if (!at || *at >= bytes.size()) return false;
        const std::uint8_t kind = bytes[*at] >> 4;
        if (kind != 0x5 && kind != 0x6 && kind != 0x7) return false;
        const auto counted = layout->count(*at);
        if (!counted) return false;
        const auto [units, begin] = *counted;
        const std::uint64_t unitSize = kind == 0x6 ? 2 : 1;
        if (units > (bytes.size() - begin) / unitSize) return false;
        for (std::uint64_t i = 0; i < units; ++i) {
            const auto* unit = bytes.data() + begin + i * unitSize;
            if (unit[0] == 0 && (unitSize == 1 || unit[1] == 0)) return true;
        }
        return false;
    };
    for (std::uint64_t i = 0; i < layout->objects; ++i) {
        const auto at = layout->offset(i);
        if (!at || *at >= bytes.size() || (bytes[*at] >> 4) != 0xD) continue;
        const auto counted = layout->count(*at);
        if (!counted) continue;
        const auto [pairs, begin] = *counted;
        if (pairs > (bytes.size() - begin) / layout->referenceSize) continue;
        for (std::uint64_t k = 0; k < pairs; ++k) {
            const std::uint64_t reference =
                bigEndian(bytes.data() + begin + k * layout->referenceSize, layout->referenceSize);
            if (keyHoldsNUL(reference)) return true;
        }
    }
    return false;
}

}  // namespace

Result<std::vector<std::uint8_t>, PropertyListError> PropertyList::encodeBinary(
    const PlistValue& value) {
    auto node = toNode(value, 0);
    if (!node) return Failure{node.error()};
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node->get(), &bytes, &length);
    if (!bytes || length == 0) {
        if (bytes) plist_to_bin_free(bytes);
        return Failure{error("the value could not be written as a binary property list")};
    }
    std::vector<std::uint8_t> result(reinterpret_cast<std::uint8_t*>(bytes),
                                     reinterpret_cast<std::uint8_t*>(bytes) + length);
    plist_to_bin_free(bytes);
    return result;
}

Result<PlistValue, PropertyListError> PropertyList::decode(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return Failure{error("no bytes")};
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return Failure{error("too many bytes")};
    if (holdsUnrepresentableInteger(bytes))
        return Failure{error("an integer outside the signed 64-bit range")};
    if (holdsKeyWithNUL(bytes)) return Failure{error("a dictionary key holding a NUL")};
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::uint32_t>(bytes.size()), &root);
    if (!root) return Failure{error("the bytes are no property list")};
    Node owner(root);
    return fromNode(root, 0);
}

}  // namespace orvane::platform
