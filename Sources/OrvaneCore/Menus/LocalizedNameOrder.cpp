#include "Menus/LocalizedNameOrder.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string_view>

namespace orvane {

std::vector<std::size_t> LocalizedNameOrder::order(const std::vector<std::string>& names) {
    std::vector<std::size_t> indices(names.size());
    std::iota(indices.begin(), indices.end(), std::size_t{0});
    // The C locale (ICU's POSIX one) orders by code point, case first: it says nothing of
    // the user's language, so the root order stands in for it.
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getName()) == "en_US_POSIX") locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) {
        std::stable_sort(indices.begin(), indices.end(),
                         [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
        return indices;
    }
    collator->setStrength(icu::Collator::SECONDARY);
    std::stable_sort(indices.begin(), indices.end(), [&](std::size_t a, std::size_t b) {
        UErrorCode s = U_ZERO_ERROR;
        return collator->compareUTF8(names[a], names[b], s) == UCOL_LESS;
    });
    return indices;
}

}  // namespace orvane
