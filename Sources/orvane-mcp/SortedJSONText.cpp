/*
 * Sorts the keys of a JSON text in one pass without building values. Sorter walks the input by
 * recursive descent and copies the tokens to out_ without the spaces between them; when an object
 * closes, putInOrder() rearranges what was just written for it. Inner objects close first and keep
 * their length, so the offsets noted by the enclosing ones stay valid. A false from a parsing
 * method ends the whole sort: a number or string spelled otherwise than the writer would is
 * refused, not rewritten.
 */
#include "SortedJSONText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "Codec/JSONReader.h"
#include "JSONPlainBytes.h"
#include "Support/UnicodeText.h"

namespace orvane {

namespace {

// `key` is a view of the input without the quotes, so it stays valid while the output is moved
// about.
struct Member {
    std::string_view key;
    std::size_t begin;  ///< offset of the member's quoted key in the output
};

bool isJSONSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLowerHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f');
}

// One Sorter serves one document: document() moves out_ away, and pos_ is not reset.
class Sorter {
  public:
    // Spaces are dropped and the rest is copied or reordered, so the output is never longer than
    // the input and one reservation is enough.
    explicit Sorter(std::string_view in) : in_(in) { out_.reserve(in.size()); }

    bool document(SortedJSONText::Sorted& result) {
        // The members are recorded in input order while the text is read, so some may be there
        // even when this fails; the text is set last.
        topLevel_ = &result.topLevel;
        skipSpace();
        if (!value(0)) return false;
        skipSpace();
        if (pos_ != in_.size()) return false;
        result.text = std::move(out_);
        return true;
    }

  private:
    void skipSpace() {
        while (pos_ < in_.size() && isJSONSpace(in_[pos_])) ++pos_;
    }

    // `depth` counts the arrays and objects around the value, 0 for the document's own. pos_ must
    // stand on the value's first character; on success it stands just past the value.
    bool value(int depth) {
        if (pos_ >= in_.size()) return false;
        switch (in_[pos_]) {
            case '{':
                return object(depth + 1);
            case '[':
                return array(depth + 1);
            case '"': {
                std::size_t begin = pos_;
                if (!string(nullptr)) return false;
                out_.append(in_, begin, pos_ - begin);
                return true;
            }
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            default:
                return number();
        }
    }

    bool literal(std::string_view word) {
        if (in_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        out_ += word;
        return true;
    }

    bool number() {
        const std::size_t begin = pos_;
        if (pos_ < in_.size() && in_[pos_] == '-') ++pos_;
        if (pos_ >= in_.size() || !isDigit(in_[pos_])) return false;
        // A zero ends the integer part, so in 01 the 1 is left over, and the caller refuses it
        // where a comma or an end should come.
        if (in_[pos_] == '0') {
            ++pos_;
        } else {
            while (pos_ < in_.size() && isDigit(in_[pos_])) ++pos_;
        }
        if (pos_ < in_.size() && in_[pos_] == '.') {
            ++pos_;
            if (pos_ >= in_.size() || !isDigit(in_[pos_])) return false;
            while (pos_ < in_.size() && isDigit(in_[pos_])) ++pos_;
        }
        if (pos_ < in_.size() && (in_[pos_] == 'e' || in_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < in_.size() && (in_[pos_] == '+' || in_[pos_] == '-')) ++pos_;
            if (pos_ >= in_.size() || !isDigit(in_[pos_])) return false;
            while (pos_ < in_.size() && isDigit(in_[pos_])) ++pos_;
        }
        const std::string_view token = in_.substr(begin, pos_ - begin);
        // A token such as 1.50 would be written as 1.5, so copying it would not match what reading
        // and writing give.
        if (!inWritersSpelling(token)) return false;
        out_ += token;
        return true;
    }

    /// Whether the writer spells the number so: an integer within 64 bits (signed, or
    /// unsigned above), or the shortest form of a finite double that reads back as one.
    static bool inWritersSpelling(std::string_view token) {
        const char* first = token.data();
        const char* last = first + token.size();
        if (token.find_first_of(".eE") == std::string_view::npos) {
            // Read as an integer this would become 0 and lose its sign.
            if (token == "-0") return false;
            if (token.front() == '-') {
                std::int64_t value;
                const auto [end, error] = std::from_chars(first, last, value);
                return error == std::errc() && end == last;
            }
            std::uint64_t value;
            const auto [end, error] = std::from_chars(first, last, value);
            return error == std::errc() && end == last;
        }
        double value;
        const auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc() || end != last) return false;
        char shortest[32];
        const auto written = std::to_chars(shortest, shortest + sizeof shortest, value).ptr;
        std::string_view spelled(shortest, static_cast<std::size_t>(written - shortest));
        // to_chars writes a small whole number without a point, 3.0 as 3, and the token must then
        // be those digits followed by .0. So 1e2 is refused: its shortest form is 100, and the
        // token would have to be 100.0.
        if (spelled.find_first_of(".e") == std::string_view::npos) {
            return token.size() == spelled.size() + 2 && token.starts_with(spelled) &&
                   token.ends_with(".0");
        }
        return token == spelled;
    }

    /// Steps over a string in the writer's form; `content`, when given, receives the text
    /// between the quotes, and the string must then hold no escape at all.
    bool string(std::string_view* content) {
        const std::size_t begin = ++pos_;
        const auto* bytes = reinterpret_cast<const unsigned char*>(in_.data());
        while (pos_ < in_.size()) {
            pos_ += jsonPlainBytes(in_.data() + pos_, in_.size() - pos_);
            if (pos_ >= in_.size()) break;
            const auto c = bytes[pos_];
            if (c == '"') {
                if (content) *content = in_.substr(begin, pos_ - begin);
                ++pos_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                // Keys are compared as they stand in the input, where an escape would sort by its
                // spelling and not by the character it means.
                if (content || !escape()) return false;
                continue;
            }
            if (c >= 0x80) {
                const std::size_t length = UnicodeText::sequenceLength(in_, pos_);
                if (length == 0) return false;
                pos_ += length;
                continue;
            }
            ++pos_;
        }
        return false;
    }

    /// The escapes the writer makes: the two-letter ones and \u00XX (lower-case hex) for the
    /// other control characters.
    bool escape() {
        if (pos_ + 1 >= in_.size()) return false;
        switch (in_[pos_ + 1]) {
            case '"':
            case '\\':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                pos_ += 2;
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        if (pos_ + 6 > in_.size()) return false;
        const std::string_view hex = in_.substr(pos_ + 2, 4);
        if (hex[0] != '0' || hex[1] != '0' || (hex[2] != '0' && hex[2] != '1') ||
            !isLowerHex(hex[3]))
            return false;
        const int code = (hex[2] - '0') * 16 + (isDigit(hex[3]) ? hex[3] - '0' : hex[3] - 'a' + 10);
        if (code == '\b' || code == '\f' || code == '\n' || code == '\r' || code == '\t')
            return false;
        pos_ += 6;
        return true;
    }

    bool array(int depth) {
        // Bounds the recursion, since value() calls back into array() and object().
        if (depth > JSONReader::maxDepth) return false;
        ++pos_;
        out_ += '[';
        skipSpace();
        if (pos_ < in_.size() && in_[pos_] == ']') {
            ++pos_;
            out_ += ']';
            return true;
        }
        for (;;) {
            skipSpace();
            // After a comma a closing bracket starts no value, so [1,] is refused here.
            if (!value(depth)) return false;
            skipSpace();
            if (pos_ >= in_.size()) return false;
            const char c = in_[pos_++];
            if (c == ']') break;
            if (c != ',') return false;
            out_ += ',';
        }
        out_ += ']';
        return true;
    }

    // Copies the members as they come, noting where each begins, and then has them put in order.
    // Failures inside the loop leave it through `ok` rather than returning, so that the member
    // list still goes back to spare_.
    bool object(int depth) {
        if (depth > JSONReader::maxDepth) return false;
        ++pos_;
        out_ += '{';
        // The opening brace lies before this offset, so reordering leaves it in place.
        const std::size_t bodyBegin = out_.size();
        std::vector<Member> members = spareMembers();
        skipSpace();
        bool ok = true;
        if (pos_ < in_.size() && in_[pos_] == '}') {
            ++pos_;
        } else {
            for (;;) {
                skipSpace();
                if (pos_ >= in_.size() || in_[pos_] != '"') {
                    ok = false;
                    break;
                }
                const std::size_t keyBegin = pos_;
                std::string_view key;
                if (!string(&key)) {
                    ok = false;
                    break;
                }
                if (!members.empty()) out_ += ',';
                // The offset is taken after the comma, which is why the previous member's text
                // ends at begin - 1.
                members.push_back({key, out_.size()});
                out_.append(in_, keyBegin, pos_ - keyBegin);
                skipSpace();
                if (pos_ >= in_.size() || in_[pos_] != ':') {
                    ok = false;
                    break;
                }
                ++pos_;
                out_ += ':';
                skipSpace();
                const std::size_t valueBegin = pos_;
                if (!value(depth)) {
                    ok = false;
                    break;
                }
                // Depth 1 is the document's own object. When the document is an array, its objects
                // start at depth 2 and the list stays empty.
                if (depth == 1 && topLevel_)
                    topLevel_->emplace_back(key, in_.substr(valueBegin, pos_ - valueBegin));
                skipSpace();
                if (pos_ >= in_.size()) {
                    ok = false;
                    break;
                }
                const char c = in_[pos_++];
                if (c == '}') break;
                if (c != ',') {
                    ok = false;
                    break;
                }
            }
        }
        if (ok) ok = putInOrder(members, bodyBegin);
        spare_.push_back(std::move(members));
        if (!ok) return false;
        out_ += '}';
        return true;
    }

    /// Reorders the members written since `bodyBegin` by key; false on a repeated key.
    bool putInOrder(const std::vector<Member>& members, std::size_t bodyBegin) {
        // The order holds indexes into `members`, which itself stays in written order, since a
        // member's end is found from the one written after it.
        auto byKey = [&](std::size_t a, std::size_t b) { return members[a].key < members[b].key; };
        order_.resize(members.size());
        for (std::size_t k = 0; k < order_.size(); ++k) order_[k] = k;
        const bool inOrder = std::is_sorted(order_.begin(), order_.end(), byKey);
        if (!inOrder && order_.size() <= 32) {
            // Objects are records of a few fields: an insertion sort, stable and without
            // the buffer a merge sort allocates.
            for (std::size_t k = 1; k < order_.size(); ++k) {
                const std::size_t moving = order_[k];
                std::size_t at = k;
                for (; at > 0 && byKey(moving, order_[at - 1]); --at) order_[at] = order_[at - 1];
                order_[at] = moving;
            }
        } else if (!inOrder) {
            std::stable_sort(order_.begin(), order_.end(), byKey);
        }
        // Sorting has put equal keys side by side, so comparing neighbours finds a repeat. This
        // must come before the early return, because is_sorted accepts equal neighbours.
        for (std::size_t k = 1; k < order_.size(); ++k)
            if (members[order_[k - 1]].key == members[order_[k]].key) return false;
        if (inOrder) return true;
        // Each member's text runs from its key to the comma before the next member.
        scratch_.assign(out_, bodyBegin, std::string::npos);
        out_.resize(bodyBegin);
        // For {"b":1,"a":2} the body begins at 1 and the members at 1 and 7. Member 1 is copied
        // from 6 to 11, "a":2, then member 0 from 0 to 7 - 1 - 1 = 5, "b":1, which gives
        // "a":2,"b":1.
        for (std::size_t k = 0; k < order_.size(); ++k) {
            const std::size_t index = order_[k];
            const std::size_t begin = members[index].begin - bodyBegin;
            const std::size_t end = index + 1 < members.size()
                                        ? members[index + 1].begin - 1 - bodyBegin
                                        : scratch_.size();
            if (k > 0) out_ += ',';
            out_.append(scratch_, begin, end - begin);
        }
        return true;
    }

    // Hands out an emptied list, reusing the storage of a finished object when there is one. Each
    // open object needs its own list, since inner objects are read while the outer list is still
    // being filled.
    std::vector<Member> spareMembers() {
        if (spare_.empty()) return {};
        auto members = std::move(spare_.back());
        spare_.pop_back();
        members.clear();
        return members;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    std::string out_;
    std::vector<std::pair<std::string_view, std::string_view>>* topLevel_ = nullptr;
    std::vector<std::vector<Member>> spare_;
    // order_ and scratch_ can serve all objects in turn, because putInOrder() runs after the inner
    // objects are done and does not call back into value().
    std::vector<std::size_t> order_;
    std::string scratch_;
};

}  // namespace

// The top-level keys and values in the result are views of `text`, which must outlive them.
std::optional<SortedJSONText::Sorted> SortedJSONText::sort(std::string_view text) {
    Sorted result;
    Sorter sorter(text);
    if (!sorter.document(result)) return std::nullopt;
    return result;
}

}  // namespace orvane
