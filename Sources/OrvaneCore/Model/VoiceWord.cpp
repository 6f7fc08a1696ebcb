/*
 * Lower-cases a word for its identity and splits typed spellings at commas.
 */
#include "Model/VoiceWord.h"

#include "Support/UnicodeText.h"

namespace orvane {

std::string VoiceWord::identity() const {
    return UnicodeText::lowercased(text);
}

std::vector<std::string> VoiceWord::spellings(std::string_view text) {
    std::vector<std::string> result;
    while (true) {
        std::size_t comma = text.find(',');
        // Without a further comma the length is npos, so the piece is the whole rest. For example,
        // " a b,, c" gives "a b" and "c".
        std::string_view piece = text.substr(0, comma);
        std::size_t first = piece.find_first_not_of(" \t");
        if (first != std::string_view::npos)
            result.emplace_back(piece.substr(first, piece.find_last_not_of(" \t") - first + 1));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return result;
}

}  // namespace orvane
