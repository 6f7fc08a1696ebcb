#include "Codec/JSONWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Codec/DecodeFailure.h"
#include "Support/UnicodeText.h"

namespace orvane {

// The writer prints compact text straight into one buffer (the stores and the socket write
// large states often, and building a tree first costs more than the printing). Sorted
// objects are put in order when they close; pretty text is derived from the compact text.

namespace {

struct Member {
    std::string key;
    std::size_t begin;  ///< offset of the member's quoted key
};

struct Frame {
    bool isObject;
    std::size_t count = 0;
    std::size_t bodyBegin = 0;    ///< offset just after the opening bracket
    std::vector<Member> members;  ///< kept only while keys are sorted
};

/// How many bytes each byte below 0x80 takes quoted: 1 as it is, 2 for a two-letter escape,
/// 6 for \u00XX. Bytes from 0x80 up begin multi-byte sequences (0 here).
constexpr std::array<std::uint8_t, 256> quotedWidths = [] {
    std::array<std::uint8_t, 256> widths{};
    for (int c = 0; c < 0x80; ++c) widths[static_cast<std::size_t>(c)] = c < 0x20 ? 6 : 1;
    for (char c : {'"', '\\', '\b', '\f', '\n', '\r', '\t'})
        widths[static_cast<unsigned char>(c)] = 2;
    return widths;
}();

/// The first two bytes of each byte's quoted form where it is one or two bytes long: the
/// byte itself, or the backslash and the escape's letter.
struct QuotedPair {
    char first, second;
};
constexpr std::array<QuotedPair, 256> quotedPairs = [] {
    std::array<QuotedPair, 256> pairs{};
    for (int c = 0; c < 256; ++c) pairs[static_cast<std::size_t>(c)] = {static_cast<char>(c), 0};
    const std::pair<char, char> escapes[] = {{'"', '"'},  {'\\', '\\'}, {'\b', 'b'}, {'\f', 'f'},
                                             {'\n', 'n'}, {'\r', 'r'},  {'\t', 't'}};
    for (auto [c, letter] : escapes) pairs[static_cast<unsigned char>(c)] = {'\\', letter};
    return pairs;
}();

/// The offset of the first byte from `from` on that is not copied as it is (a control byte,
/// '"', '\\' or one from 0x80 up), or `size`. Eight bytes a step: in each, a byte below
/// 0x20 or equal to a quote or a backslash borrows into its high bit; a borrow only ever
/// starts at such a byte, so the lowest flagged byte is the first one.
std::size_t firstToEscape(const unsigned char* bytes, std::size_t from, std::size_t size) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    std::size_t i = from;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        const std::uint64_t quotes = word ^ (ones * '"');
        const std::uint64_t backslashes = word ^ (ones * '\\');
        const std::uint64_t flagged =
            ((word - ones * 0x20) | (quotes - ones) | (backslashes - ones) | word) & highs;
        if (flagged) {
            // The flags are exact up to the first flagged byte; from there the table decides.
            while (quotedWidths[bytes[i]] == 1) ++i;
            return i;
        }
    }
    while (i < size && quotedWidths[bytes[i]] == 1) ++i;
    return i;
}

/// Appends `text` as a JSON string; ill-formed UTF-8 becomes U+FFFD. Returns whether the
/// text was well-formed. Text with nothing to escape (most names and identifiers) is found
/// so by words and copied at once. Otherwise the quoted length is counted first and the text
/// then written into place, one- and two-byte forms without a branch: whole JSON texts (a
/// quote every few bytes) are quoted into replies.
bool appendQuoted(std::string& out, std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    const std::size_t plain = firstToEscape(bytes, 0, size);
    if (plain == size) {
        const std::size_t start = out.size();
        out.resize(start + size + 2);
        char* to = out.data() + start;
        to[0] = '"';
        std::memcpy(to + 1, text.data(), size);
        to[size + 1] = '"';
        return true;
    }
    std::size_t quoted = 2 + plain;
    bool plainASCII = true;
    for (std::size_t i = plain; i < size; ++i) {
        const std::uint8_t width = quotedWidths[bytes[i]];
        quoted += width;
        plainASCII &= width != 0;
    }
    bool wellFormed = true;
    if (!plainASCII) {
        // Recount the multi-byte sequences: each is as long as it is, or a replacement.
        quoted = 2 + plain;
        for (std::size_t i = plain; i < size;) {
            const std::uint8_t width = quotedWidths[bytes[i]];
            if (width != 0) {
                quoted += width;
                ++i;
                continue;
            }
            const std::size_t length = UnicodeText::sequenceLength(text, i);
            if (length == 0) {
                wellFormed = false;
                quoted += 3;
                ++i;
            } else {
                quoted += length;
                i += length;
            }
        }
    }
    const std::size_t start = out.size();
    // One byte more: a one-byte form writes a second byte that the next form overwrites.
    out.resize(start + quoted + 1);
    char* to = out.data() + start;
    *to++ = '"';
    if (quoted == size + 2) {
        std::memcpy(to, text.data(), size);
        to += size;
    } else {
        static constexpr char digits[] = "0123456789abcdef";
        std::memcpy(to, text.data(), plain);
        to += plain;
        for (std::size_t i = plain; i < size;) {
            const unsigned char c = bytes[i];
            const std::uint8_t width = quotedWidths[c];
            if (width == 1 || width == 2) {
                to[0] = quotedPairs[c].first;
                to[1] = quotedPairs[c].second;
                to += width;
                ++i;
            } else if (width == 6) {
                const char escape[6] = {'\\', 'u', '0', '0', digits[c >> 4], digits[c & 0xF]};
                std::memcpy(to, escape, 6);
                to += 6;
                ++i;
            } else if (const std::size_t length = UnicodeText::sequenceLength(text, i); length) {
                std::memcpy(to, text.data() + i, length);
                to += length;
                i += length;
            } else {
                std::memcpy(to, "\xEF\xBF\xBD", 3);
                to += 3;
                ++i;
            }
        }
    }
    *to = '"';
    out.resize(start + quoted);
    return wellFormed;
}

/// Indents compact JSON text by two spaces a level, one member or element a line.
std::string prettified(std::string_view compact) {
    std::string out;
    out.reserve(compact.size() * 2);
    int depth = 0;
    auto newline = [&] {
        out += '\n';
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    };
    const std::size_t size = compact.size();
    std::size_t i = 0;
    while (i < size) {
        char c = compact[i];
        switch (c) {
            case '"': {  // copy the whole string, escapes included
                std::size_t end = i + 1;
                while (compact[end] != '"') end += compact[end] == '\\' ? 2 : 1;
                out.append(compact.data() + i, end + 1 - i);
                i = end + 1;
                continue;
            }
            case '{':
            case '[':
                out += c;
                if (i + 1 < size && (compact[i + 1] == '}' || compact[i + 1] == ']')) {
                    out += compact[++i];
                } else {
                    ++depth;
                    newline();
                }
                break;
            case '}':
            case ']':
                --depth;
                newline();
                out += c;
                break;
            case ',':
                out += c;
                newline();
                break;
            case ':':
                out += ": ";
                break;
            default: {  // numbers and literals
                std::size_t end = i + 1;
                while (end < size &&
                       std::string_view("{}[],:\"").find(compact[end]) == std::string_view::npos)
                    ++end;
                out.append(compact.data() + i, end - i);
                i = end;
                continue;
            }
        }
        ++i;
    }
    return out;
}

}  // namespace

struct JSONWriter::Storage {
    bool sortedKeys;
    std::string out;
    std::vector<Frame> open;
    std::vector<std::vector<Member>> spareMembers;  // capacity kept for the next objects
    std::string scratch;
    std::vector<std::size_t> order;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    bool haveKey = false;
    bool started = false;
    bool sawIllFormedText = false;

    /// Writes what must precede a value in the current container.
    void beforeValue() {
        if (open.empty()) {
            if (started) throw EncodeFailure{"a JSON text holds one top-level value"};
            started = true;
            return;
        }
        Frame& frame = open.back();
        if (frame.isObject) {
            if (!haveKey) throw EncodeFailure{"an object member needs a key"};
            haveKey = false;
        } else if (frame.count++ > 0) {
            out += ',';
        }
    }

    void sortMembers(Frame& frame) {
        auto& members = frame.members;
        auto byKey = [](const Member& a, const Member& b) { return a.key < b.key; };
        if (std::is_sorted(members.begin(), members.end(), byKey)) return;
        // Each member's text runs from its key to the comma before the next member.
        spans.clear();
        for (std::size_t k = 0; k < members.size(); ++k) {
            std::size_t end = k + 1 < members.size() ? members[k + 1].begin - 1 : out.size();
            spans.emplace_back(members[k].begin - frame.bodyBegin, end - members[k].begin);
        }
        order.resize(members.size());
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return members[a].key < members[b].key;
        });
        scratch.assign(out, frame.bodyBegin, std::string::npos);
        out.resize(frame.bodyBegin);
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (k > 0) out += ',';
            out.append(scratch, spans[order[k]].first, spans[order[k]].second);
        }
    }

    void push(bool isObject) {
        Frame frame{isObject, 0, out.size(), {}};
        if (!spareMembers.empty()) {
            frame.members = std::move(spareMembers.back());
            spareMembers.pop_back();
            frame.members.clear();
        }
        open.push_back(std::move(frame));
    }

    void pop() {
        spareMembers.push_back(std::move(open.back().members));
        open.pop_back();
    }
};

JSONWriter::JSONWriter(bool sortedKeys) : storage_(std::make_unique<Storage>()) {
    storage_->sortedKeys = sortedKeys;
    storage_->out.reserve(4096);
}

JSONWriter::~JSONWriter() = default;

void JSONWriter::beginObject() {
    storage_->beforeValue();
    storage_->out += '{';
    storage_->push(true);
}

void JSONWriter::endObject() {
    Storage& s = *storage_;
    if (s.open.empty() || !s.open.back().isObject || s.haveKey) {
        throw EncodeFailure{"unbalanced end of a JSON object"};
    }
    if (s.sortedKeys && s.open.back().members.size() > 1) s.sortMembers(s.open.back());
    s.pop();
    s.out += '}';
}

void JSONWriter::beginArray() {
    storage_->beforeValue();
    storage_->out += '[';
    storage_->push(false);
}

void JSONWriter::endArray() {
    Storage& s = *storage_;
    if (s.open.empty() || s.open.back().isObject)
        throw EncodeFailure{"unbalanced end of a JSON array"};
    s.pop();
    s.out += ']';
}

void JSONWriter::key(std::string_view name) {
    Storage& s = *storage_;
    if (s.open.empty() || !s.open.back().isObject || s.haveKey) {
        throw EncodeFailure{"a key belongs inside an object, before its value"};
    }
    Frame& frame = s.open.back();
    if (frame.count++ > 0) s.out += ',';
    if (s.sortedKeys) {
        frame.members.emplace_back();
        frame.members.back().key.assign(name);
        frame.members.back().begin = s.out.size();
    }
    if (!appendQuoted(s.out, name)) s.sawIllFormedText = true;
    s.out += ':';
    s.haveKey = true;
}

void JSONWriter::value(std::string_view text) {
    storage_->beforeValue();
    if (!appendQuoted(storage_->out, text)) storage_->sawIllFormedText = true;
}

void JSONWriter::value(bool flag) {
    storage_->beforeValue();
    storage_->out += flag ? "true" : "false";
}

void JSONWriter::value(double number) {
    if (!std::isfinite(number)) throw EncodeFailure{"a number that is not finite has no JSON form"};
    storage_->beforeValue();
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
    (void)error;  // 32 bytes always hold the shortest form of a double
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    storage_->out += text;
    // Keep a fraction on whole numbers so that the text reads back as a floating-point value.
    if (text.find_first_of(".e") == std::string_view::npos) storage_->out += ".0";
}

void JSONWriter::value(int64_t number) {
    storage_->beforeValue();
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    storage_->out.append(buffer, end);
}

void JSONWriter::value(uint64_t number) {
    storage_->beforeValue();
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    storage_->out.append(buffer, end);
}

void JSONWriter::null() {
    storage_->beforeValue();
    storage_->out += "null";
}

Result<std::string, EncodeError> JSONWriter::render(const JSONStyle& style) const {
    const Storage& s = *storage_;
    if (!s.open.empty()) return Failure{EncodeError{"a JSON container was left open"}};
    if (!s.started) return Failure{EncodeError{"nothing was written"}};
    if (s.sawIllFormedText && !style.replaceInvalidUTF8)
        return Failure{EncodeError{"text is not valid UTF-8"}};
    return style.pretty ? prettified(s.out) : s.out;
}

}  // namespace orvane
