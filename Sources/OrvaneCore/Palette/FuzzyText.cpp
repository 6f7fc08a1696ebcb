/*
 * Prepares a candidate text for matching: it cuts the text into characters, marks where words
 * begin and folds each character to the codes a query is compared with. Word starts are judged on
 * the text as given, because folding removes the case they depend on. ASCII text is handled byte
 * by byte, other text goes through the Unicode helpers, and both paths fill the same fields.
 */
#include "Palette/FuzzyText.h"

#include <algorithm>

#include "Support/UnicodeText.h"

namespace orvane {

namespace {

/// What the word-start rules need to know of one character.
struct CharacterClass {
    bool space = false;
    bool separator = false;
    bool lowercase = false;
    bool uppercase = false;
    bool number = false;
};

bool isASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Only the space among these is also `space` in CharacterClass; the others can themselves begin a
// word.
bool isSeparator(char32_t c) {
    switch (c) {
        case U' ':
        case U'-':
        case U'_':
        case U'.':
        case U'/':
        case U'\u2014':
        case U'\u00B7':
        case U'(':
        case U':':
            return true;
        default:
            return false;
    }
}

CharacterClass classOfASCII(char c) {
    return {c == ' ', isSeparator(static_cast<char32_t>(c)), c >= 'a' && c <= 'z',
            c >= 'A' && c <= 'Z', c >= '0' && c <= '9'};
}

CharacterClass classOf(std::string_view character) {
    char32_t first = UnicodeText::firstScalar(character);
    // True when the character is a single scalar, so a hyphen carrying a combining mark does not
    // count as a separator.
    bool single =
        !character.empty() && UnicodeText::sequenceLength(character, 0) == character.size();
    return {character == " ", single && isSeparator(first),
            UnicodeText::isLowercaseCharacter(character),
            UnicodeText::isUppercaseCharacter(character),
            UnicodeText::isNumericCharacter(character)};
}

// Looks only at neighbouring pairs. "fooBar2" starts words at f, B and 2, while "HTMLPage" starts
// one at H alone, since P follows an uppercase letter.
std::vector<bool> wordStarts(const std::vector<CharacterClass>& characters) {
    std::vector<bool> starts(characters.size(), false);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (i == 0) {
            starts[i] = true;
            continue;
        }
        const CharacterClass& previous = characters[i - 1];
        const CharacterClass& current = characters[i];
        if (previous.separator) {
            // In a run of spaces only the character after the last one starts a word; in "a-(b"
            // both ( and b do.
            starts[i] = !current.space;
        } else if (previous.lowercase && current.uppercase) {
            starts[i] = true;
        } else {
            starts[i] = current.number && !previous.number;
        }
    }
    return starts;
}

}  // namespace

FuzzyText::FuzzyText(std::string_view text) : folded(UnicodeText::folded(text)) {
    foldedCompact = folded;
    std::erase(foldedCompact, ' ');

    std::vector<CharacterClass> classes;
    if (isASCII(text)) {
        // Folding is lowercasing here and keeps every character; only CR LF is one character
        // of two bytes.
        codes.reserve(text.size());
        classes.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            codes.push_back(static_cast<uint32_t>(folded[i]));
            // Classified from the original byte, not the folded one, so that uppercase is still
            // visible.
            classes.push_back(classOfASCII(c));
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
        // Qualified because the member of the same name hides the function here.
        wordStarts = orvane::wordStarts(classes);
        characterCount = codes.size();
        return;
    }

    const std::vector<std::string> characters = UnicodeText::characters(text);
    characterCount = characters.size();
    classes.reserve(characters.size());
    for (const auto& character : characters) classes.push_back(classOf(character));
    const std::vector<bool> starts = orvane::wordStarts(classes);
    codes.reserve(characters.size());
    wordStarts.reserve(characters.size());
    std::vector<uint32_t> positions;
    positions.reserve(characters.size());
    bool oneEach = true;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        // Folded alone: a whole text's folding may change its count, and then the codes
        // could no longer be told apart by character.
        std::vector<std::string> parts =
            UnicodeText::characters(UnicodeText::folded(characters[i]));
        // A character that folds to nothing still takes one code, so no character is left without
        // a position.
        if (parts.empty()) parts.emplace_back();
        oneEach = oneEach && parts.size() == 1;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            codes.push_back(UnicodeText::firstScalar(parts[k]));
            // In "ß" only the first s can be a word start; the second would otherwise earn the
            // bonus inside a character.
            wordStarts.push_back(k == 0 && starts[i]);
            positions.push_back(static_cast<uint32_t>(i));
        }
    }
    // "aß" gives the codes a, s, s with positions 0, 1, 1, which are kept. When the counts agree,
    // the matcher uses a code's index as the character position.
    if (!oneEach) characterAt = std::move(positions);
}

}  // namespace orvane
