/*
 * Gives text operations over UTF-8 that follow Unicode rules through ICU, with shortcuts for plain
 * ASCII that skip the conversion. Most other text goes to UTF-16, is transformed and comes back,
 * which turns ill-formed bytes into U+FFFD; splitting into characters and the validity checks work
 * on the UTF-8 bytes themselves. Case mapping uses the root locale, so results don't change with
 * the user's language, and only the sort keys take a locale. When ICU data is missing, several
 * functions fall back to a simpler form instead of failing.
 */
#include "Support/UnicodeText.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace orvane {

namespace {
icu::UnicodeString textFromUTF8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string textToUTF8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

bool isASCII(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

/// White space in ASCII: tab, line feed, vertical tab, form feed, carriage return, space.
bool isASCIIWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// The canonical caseless form: NFD(fold(NFD(text))).
icu::UnicodeString caselessKey(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString unicode = textFromUTF8(text);
    // Without normalisation data, case is still ignored, but composed and decomposed spellings
    // then compare as different.
    if (U_FAILURE(status) || nfd == nullptr) return unicode.foldCase();
    // Decomposing first brings "É" as one code point and "E" with U+0301 to the same form, which
    // folds to "e" with U+0301. Folding can itself produce text that is not in NFD, so a second
    // pass follows.
    icu::UnicodeString decomposed = nfd->normalize(unicode, status);
    decomposed.foldCase();
    icu::UnicodeString key = nfd->normalize(decomposed, status);
    return U_FAILURE(status) ? decomposed : key;
}
/// A character break iterator of the root locale, made once per thread: making one costs
/// more than splitting a title.
icu::BreakIterator* characterBreaks() {
    // An iterator holds the text it is working on, so threads cannot share one. The thread keeps
    // ownership of the returned pointer, which is null if creation failed, and a failure is not
    // tried again.
    thread_local std::unique_ptr<icu::BreakIterator> breaks = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_FAILURE(status) ? nullptr : std::move(made);
    }();
    return breaks.get();
}

/// The marks that folding removes: the Combining Diacritical Marks blocks.
bool isFoldedAwayMark(UChar32 c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

UChar32 firstCodePoint(std::string_view character) {
    // Empty and ill-formed input both give a negative value, so callers need one test for the two.
    if (character.empty()) return -1;
    int32_t offset = 0;
    UChar32 first = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), offset,
            static_cast<int32_t>(character.size()), first);
    return first;
}

bool isSingleScalar(std::string_view character) {
    // "e" followed by U+0301 is one character of three bytes, but its first sequence is one byte
    // long, so it is not single. An ill-formed start has length 0 and never equals the size.
    return !character.empty() && UnicodeText::sequenceLength(character, 0) == character.size();
}

std::string uppercasedRoot(std::string_view text) {
    icu::UnicodeString unicode = textFromUTF8(text);
    unicode.toUpper(icu::Locale::getRoot());
    return textToUTF8(unicode);
}
}  // namespace

std::string UnicodeText::lowercased(std::string_view text) {
    if (isASCII(text)) {
        std::string result(text);
        for (char& c : result) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return result;
    }
    icu::UnicodeString unicode = textFromUTF8(text);
    // The root locale maps "I" to "i" in every environment, where Turkish rules would give a
    // dotless letter.
    unicode.toLower(icu::Locale::getRoot());
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

std::string UnicodeText::uppercased(std::string_view text) {
    if (isASCII(text)) {
        std::string result(text);
        for (char& c : result) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return result;
    }
    // The result may be longer than the input: "ß" becomes "SS".
    return uppercasedRoot(text);
}

bool UnicodeText::equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // Equality is canonical as well as caseless, so two spellings of an accented letter match
    // although their bytes differ.
    return caselessKey(a) == caselessKey(b);
}

std::string UnicodeText::trimmingWhitespace(std::string_view text) {
    if (isASCII(text)) {
        std::size_t begin = 0;
        std::size_t end = text.size();
        while (begin < end && isASCIIWhiteSpace(text[begin])) ++begin;
        while (end > begin && isASCIIWhiteSpace(text[end - 1])) --end;
        return std::string(text.substr(begin, end - begin));
    }
    icu::UnicodeString unicode = textFromUTF8(text);
    int32_t begin = 0;
    int32_t end = unicode.length();
    // Code points outside the basic plane take two UTF-16 units, so both ends move by whole code
    // points rather than by units.
    while (begin < end && u_isUWhiteSpace(unicode.char32At(begin)))
        begin = unicode.moveIndex32(begin, 1);
    while (end > begin) {
        // The end is exclusive, so the last code point starts one step before it. Text of nothing
        // but white space has already met begin == end and gives an empty string.
        int32_t last = unicode.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(unicode.char32At(last))) break;
        end = last;
    }
    return textToUTF8(unicode.tempSubStringBetween(begin, end));
}

std::vector<std::string> UnicodeText::characters(std::string_view text) {
    std::vector<std::string> result;
    if (isASCII(text)) {
        // Every ASCII byte is a character of its own, except a CR LF pair.
        result.reserve(text.size());
        for (std::size_t index = 0; index < text.size(); ++index) {
            // "a\r\nb" gives "a", "\r\n" and "b", while a lone "\r" stays a character of its own.
            bool pair = text[index] == '\r' && index + 1 < text.size() && text[index + 1] == '\n';
            result.emplace_back(text.substr(index, pair ? 2 : 1));
            if (pair) ++index;
        }
        return result;
    }
    if (!isValidUTF8(text)) {
        // ICU's replacement of ill-formed sequences, then the characters of that.
        std::string repaired = textToUTF8(textFromUTF8(text));
        // The check before the recursive call bounds it to one level, since valid text never
        // enters this branch again.
        return isValidUTF8(repaired) ? characters(repaired) : result;
    }
    icu::BreakIterator* breaks = characterBreaks();
    UErrorCode status = U_ZERO_ERROR;
    // The UText refers to the caller's bytes without copying them and must be closed on each way
    // out below.
    UText* utf8 =
        breaks ? utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status)
               : nullptr;
    if (utf8 != nullptr && U_SUCCESS(status)) breaks->setText(utf8, status);
    if (utf8 == nullptr || U_FAILURE(status)) {
        if (utf8 != nullptr) utext_close(utf8);
        // Without break data, fall back to one character per code point.
        for (std::size_t offset = 0; offset < text.size();) {
            // The length cannot be 0 here because the text passed isValidUTF8() above; a 0 would
            // keep this loop from advancing.
            std::size_t length = sequenceLength(text, offset);
            result.emplace_back(text.substr(offset, length));
            offset += length;
        }
        return result;
    }
    // Over UTF-8 the boundaries are byte offsets into the text.
    int32_t start = breaks->first();
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE;
         start = end, end = breaks->next()) {
        result.emplace_back(
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    }
    // The thread's iterator outlives this call and must be given a new text before it is used
    // again, as setText() above does on each call.
    utext_close(utf8);
    return result;
}

bool UnicodeText::isLetterOrNumber(std::string_view character) {
    // Only the first code point counts, so a letter with combining marks is judged by its letter.
    UChar32 first = firstCodePoint(character);
    if (first < 0) return false;
    int32_t mask = U_GET_GC_MASK(first);
    return (mask & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

std::u32string UnicodeText::scalars(std::string_view text) {
    std::u32string result;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    for (int32_t offset = 0; offset < length;) {
        UChar32 scalar = 0;
        U8_NEXT(bytes, offset, length, scalar);
        // U8_NEXT moves past ill-formed bytes too, so the loop ends. It may take several of them
        // at once: the cut-off sequence E2 82 gives one U+FFFD here but two in validUTF8().
        result.push_back(scalar < 0 ? U'\uFFFD' : static_cast<char32_t>(scalar));
    }
    return result;
}

bool UnicodeText::isAlphanumeric(char32_t scalar) {
    // Marks count here, unlike in isLetterOrNumber(), because a scalar seen alone may be the
    // accent of a decomposed letter.
    return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) &
            (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

std::string UnicodeText::utf8(std::u32string_view scalars) {
    std::string result;
    for (char32_t scalar : scalars) {
        char buffer[U8_MAX_LENGTH];
        int32_t length = 0;
        UBool failed = false;
        U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, U8_MAX_LENGTH,
                  static_cast<UChar32>(scalar), failed);
        // Surrogates and values above U+10FFFF have no UTF-8 form and become U+FFFD, so the result
        // is well formed.
        if (failed) {
            result += "\xEF\xBF\xBD";
        } else {
            result.append(buffer, static_cast<std::size_t>(length));
        }
    }
    return result;
}

// The offset must be below the size, as the first byte is read without a check. For "é" (C3 A9)
// offset 0 gives 2, while offset 1 falls inside the sequence and gives 0, the sign of ill-formed
// text.
std::size_t UnicodeText::sequenceLength(std::string_view text, std::size_t offset) {
    if (static_cast<unsigned char>(text[offset]) < 0x80) return 1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // U8_NEXT takes 32-bit offsets; no sequence is longer than four bytes.
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size() - offset, 4));
    bytes += offset;
    int32_t next = 0;
    UChar32 scalar = 0;
    U8_NEXT(bytes, next, length, scalar);
    return scalar < 0 ? 0 : static_cast<std::size_t>(next);
}

bool UnicodeText::isValidUTF8(std::string_view text) {
    for (std::size_t offset = 0; offset < text.size();) {
        std::size_t length = sequenceLength(text, offset);
        if (length == 0) return false;
        offset += length;
    }
    return true;
}

std::string UnicodeText::validUTF8(std::string_view text) {
    if (isValidUTF8(text)) return std::string(text);
    std::string result;
    // A replacement puts three bytes in place of one, so the 8 spare bytes cover four of them
    // before the string has to grow.
    result.reserve(text.size() + 8);
    for (std::size_t offset = 0; offset < text.size();) {
        std::size_t length = sequenceLength(text, offset);
        if (length == 0) {
            // One replacement per byte: the next byte may begin a good sequence.
            result += "\xEF\xBF\xBD";
            ++offset;
        } else {
            result.append(text.data() + offset, length);
            offset += length;
        }
    }
    return result;
}

std::string UnicodeText::composed(std::string_view text) {
    if (isASCII(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // Even without normalisation the text makes the round trip through UTF-16, so ill-formed bytes
    // are replaced on this path as well.
    if (U_FAILURE(status) || nfc == nullptr) return textToUTF8(textFromUTF8(text));
    icu::UnicodeString result = nfc->normalize(textFromUTF8(text), status);
    return U_FAILURE(status) ? textToUTF8(textFromUTF8(text)) : textToUTF8(result);
}

bool UnicodeText::precedes(std::string_view a, std::string_view b) {
    // UTF-8 byte order is scalar order.
    return composed(a) < composed(b);
}

std::string UnicodeText::folded(std::string_view text) {
    if (isASCII(text)) return lowercased(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // The three lookups share one status, so this single check covers all of them. The fallback
    // ignores case but keeps accents and widths.
    if (U_FAILURE(status)) return lowercased(text);

    // Width first, so that a half-width sound mark becomes a combining mark that composes.
    icu::UnicodeString source = textFromUTF8(text);
    icu::UnicodeString widened;
    for (int32_t index = 0; index < source.length(); index = source.moveIndex32(index, 1)) {
        UChar32 c = source.char32At(index);
        auto type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
        icu::UnicodeString mapping;
        // Only width variants are mapped: full-width "Ａ" becomes "A", while a circled digit, which
        // also has a compatibility mapping, stays as it is.
        if ((type == U_DT_WIDE || type == U_DT_NARROW) && nfkd->getDecomposition(c, mapping)) {
            widened.append(mapping);
        } else {
            widened.append(c);
        }
    }
    widened.foldCase();
    // A mark can be dropped only once it stands apart from its letter: "É" has been folded to "é",
    // splits into "e" and U+0301, and ends as "e".
    icu::UnicodeString decomposed = nfd->normalize(widened, status);
    if (U_FAILURE(status)) return textToUTF8(widened);
    icu::UnicodeString unmarked;
    for (int32_t index = 0; index < decomposed.length(); index = decomposed.moveIndex32(index, 1)) {
        UChar32 c = decomposed.char32At(index);
        if (!isFoldedAwayMark(c)) unmarked.append(c);
    }
    // Composing rejoins the marks that were kept. Half-width "ｶﾞ" was widened to "カ" and U+3099,
    // which is outside the removed blocks, and becomes "ガ".
    icu::UnicodeString result = nfc->normalize(unmarked, status);
    return textToUTF8(U_FAILURE(status) ? unmarked : result);
}

bool UnicodeText::isLowercaseCharacter(std::string_view character) {
    if (character.size() == 1) return character[0] >= 'a' && character[0] <= 'z';
    bool single = isSingleScalar(character);
    UChar32 first = firstCodePoint(character);
    if (first < 0) return false;
    if (single && u_hasBinaryProperty(first, UCHAR_LOWERCASE)) return true;
    // Characters the property does not settle, such as "e" with U+0301, are judged by mapping:
    // lowercasing must leave them alone and uppercasing must change them. "中" changes under
    // neither and is not cased, so it is not lowercase.
    if (lowercased(character) != character) return false;
    return uppercasedRoot(character) != character ||
           (single && u_hasBinaryProperty(first, UCHAR_CASED));
}

bool UnicodeText::isUppercaseCharacter(std::string_view character) {
    if (character.size() == 1) return character[0] >= 'A' && character[0] <= 'Z';
    bool single = isSingleScalar(character);
    UChar32 first = firstCodePoint(character);
    if (first < 0) return false;
    if (single && u_hasBinaryProperty(first, UCHAR_UPPERCASE)) return true;
    // The mirror of isLowercaseCharacter(). A title-case letter such as "ǅ" changes under both
    // mappings, so it is neither uppercase nor lowercase.
    if (uppercasedRoot(character) != character) return false;
    return lowercased(character) != character ||
           (single && u_hasBinaryProperty(first, UCHAR_CASED));
}

bool UnicodeText::isNumericCharacter(std::string_view character) {
    if (character.size() == 1) return character[0] >= '0' && character[0] <= '9';
    UChar32 first = firstCodePoint(character);
    // The numeric type reaches beyond decimal digits, so "½" counts.
    return first >= 0 && u_getIntPropertyValue(first, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

char32_t UnicodeText::firstScalar(std::string_view character) {
    // Empty text and a leading U+0000 both give 0, so a caller that must tell them apart has to
    // check for emptiness itself.
    if (character.empty()) return 0;
    UChar32 first = firstCodePoint(character);
    return first < 0 ? U'\uFFFD' : static_cast<char32_t>(first);
}

bool UnicodeText::isSpaceSeparator(char32_t scalar) {
    // This is narrower than the white space that trimmingWhitespace() removes: a no-break space
    // qualifies, but tab and line feed are control characters and don't.
    return u_charType(static_cast<UChar32>(scalar)) == U_SPACE_SEPARATOR;
}

std::string UnicodeText::userCollationLocale() {
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        std::string locale(value);
        locale = locale.substr(0, locale.find_first_of(".@"));
        // The first non-empty variable decides, so "C" in LC_ALL hides a language in LANG. The
        // empty result selects the root collation in caseInsensitiveSortKeys().
        if (locale == "C" || locale == "POSIX") return "";
        return locale;
    }
    return "";
}

// Returns one key per text, in input order, to be compared as byte strings. Keys are comparable
// only when made with the same locale, since another collation may encode its order differently.
std::vector<std::string> UnicodeText::caseInsensitiveSortKeys(const std::vector<std::string>& texts,
                                                              std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale where = locale.empty() ? icu::Locale::getRoot()
                                       : icu::Locale::createCanonical(std::string(locale).c_str());
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(where, status));
    std::vector<std::string> keys;
    keys.reserve(texts.size());
    if (U_FAILURE(status) || !collator) {
        // Without a collator the composed text serves as its own key, which still gives a stable
        // order but one in which case counts.
        for (const auto& text : texts) keys.push_back(composed(text));
        return keys;
    }
    // Secondary strength compares letters and accents but not case: "Résumé" and "résumé" get
    // equal keys, "resume" a different one.
    collator->setStrength(icu::Collator::SECONDARY);
    std::vector<uint8_t> buffer(256);
    for (const auto& text : texts) {
        icu::UnicodeString unicode = textFromUTF8(text);
        int32_t length =
            collator->getSortKey(unicode, buffer.data(), static_cast<int32_t>(buffer.size()));
        // getSortKey() returns the length it needs even when the buffer is too small. A key of 300
        // bytes overruns the first 256, so the buffer grows to 300 and the key is made again;
        // later texts reuse the larger buffer.
        if (length > static_cast<int32_t>(buffer.size())) {
            buffer.resize(static_cast<std::size_t>(length));
            length = collator->getSortKey(unicode, buffer.data(), length);
        }
        // The key ends in a zero byte that is no part of the order.
        std::size_t size = length > 0 ? static_cast<std::size_t>(length) - 1 : 0;
        keys.emplace_back(reinterpret_cast<const char*>(buffer.data()), size);
    }
    return keys;
}

}  // namespace orvane
