/*
 * Converts the UTF-8 names to ICU strings, lets ICU's list formatter for the default locale join
 * them and turns the result back into UTF-8, with a plain comma join when ICU fails.
 */
#include "Menus/LocalizedList.h"

#include <unicode/listformatter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace orvane {

std::string LocalizedList::join(const std::vector<std::string>& names) {
    std::vector<icu::UnicodeString> items;
    items.reserve(names.size());
    for (const auto& name : names) items.push_back(icu::UnicodeString::fromUTF8(name));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::ListFormatter> formatter(
        icu::ListFormatter::createInstance(icu::Locale::getDefault(), status));
    icu::UnicodeString joined;
    if (U_SUCCESS(status) && formatter)
        formatter->format(items.data(), static_cast<int32_t>(items.size()), joined, status);
    std::string text;
    // Covers both a failed creation and a failed format call; text is still empty here, so three
    // names give "A, B, C" and an empty list gives an empty string.
    if (U_FAILURE(status) || !formatter) {
        for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
        return text;
    }
    joined.toUTF8String(text);
    return text;
}

}  // namespace orvane
