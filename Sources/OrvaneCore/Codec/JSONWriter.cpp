#include "Codec/JSONWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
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

void appendHex4(std::string& out, unsigned value) {
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(value >> shift) & 0xF];
}

/// Appends `text` as a JSON string; ill-formed UTF-8 becomes U+FFFD. Returns whether the
/// text was well-formed.
bool appendQuoted(std::string& out, std::string_view text) {
    bool wellFormed = true;
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            std::size_t run = i + 1;
            while (run < text.size()) {
                unsigned char d = static_cast<unsigned char>(text[run]);
                if (d < 0x20 || d == '"' || d == '\\' || d >= 0x80) break;
                ++run;
            }
            out.append(text.data() + i, run - i);
            i = run;
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                ++i;
                continue;
            case '\\':
                out += "\\\\";
                ++i;
                continue;
            case '\b':
                out += "\\b";
                ++i;
                continue;
            case '\f':
                out += "\\f";
                ++i;
                continue;
            case '\n':
                out += "\\n";
                ++i;
                continue;
            case '\r':
                out += "\\r";
                ++i;
                continue;
            case '\t':
                out += "\\t";
                ++i;
                continue;
            default:
                break;
        }
        if (c < 0x20) {
            appendHex4(out, c);
            ++i;
            continue;
        }
        std::size_t length = UnicodeText::sequenceLength(text, i);
        if (length == 0) {
            wellFormed = false;
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.data() + i, length);
            i += length;
        }
    }
    out += '"';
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
