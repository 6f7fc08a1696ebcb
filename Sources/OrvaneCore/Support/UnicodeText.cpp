#include "Support/UnicodeText.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace orvane {

namespace {

icu::UnicodeString fromUTF8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUTF8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

/// The canonical caseless form: NFD(fold(NFD(text))).
icu::UnicodeString caselessKey(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString unicode = fromUTF8(text);
    if (U_FAILURE(status) || nfd == nullptr) return unicode.foldCase();
    icu::UnicodeString decomposed = nfd->normalize(unicode, status);
    decomposed.foldCase();
    icu::UnicodeString key = nfd->normalize(decomposed, status);
    return U_FAILURE(status) ? decomposed : key;
}

}  // namespace

std::string UnicodeText::lowercased(std::string_view text) {
    icu::UnicodeString unicode = fromUTF8(text);
    unicode.toLower(icu::Locale::getRoot());
    return toUTF8(unicode);
}

bool UnicodeText::equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a == b) return true;
    return caselessKey(a) == caselessKey(b);
}

std::string UnicodeText::trimmingWhitespace(std::string_view text) {
    icu::UnicodeString unicode = fromUTF8(text);
    int32_t begin = 0;
    int32_t end = unicode.length();
    while (begin < end && u_isUWhiteSpace(unicode.char32At(begin))) begin = unicode.moveIndex32(begin, 1);
    while (end > begin) {
        int32_t last = unicode.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(unicode.char32At(last))) break;
        end = last;
    }
    return toUTF8(unicode.tempSubStringBetween(begin, end));
}

}  // namespace orvane
