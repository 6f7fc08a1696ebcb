/*
 * Folds a typed query once and reduces it to one integer per character, which lets the matcher
 * compare numbers.
 */
#include "Palette/FuzzyQuery.h"

#include <algorithm>

#include "Support/UnicodeText.h"

namespace orvane {

FuzzyQuery::FuzzyQuery(std::string_view query) : folded(UnicodeText::folded(query)) {
    foldedCompact = folded;
    // A query of spaces alone ends with no codes, so isEmpty() holds for it too.
    std::erase(foldedCompact, ' ');
    bool ascii = std::all_of(foldedCompact.begin(), foldedCompact.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // CR LF is one character, so the pair gives only the code of CR.
    if (ascii) {
        codes.reserve(foldedCompact.size());
        for (std::size_t i = 0; i < foldedCompact.size(); ++i) {
            codes.push_back(static_cast<uint32_t>(foldedCompact[i]));
            if (foldedCompact[i] == '\r' && i + 1 < foldedCompact.size() &&
                foldedCompact[i + 1] == '\n')
                ++i;
        }
        return;
    }
    for (const auto& character : UnicodeText::characters(foldedCompact))
        codes.push_back(UnicodeText::firstScalar(character));
}

}  // namespace orvane
