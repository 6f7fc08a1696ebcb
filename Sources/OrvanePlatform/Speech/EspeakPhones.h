#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {

/// Pronunciations for words the recogniser's dictionary lacks: libespeak-ng's phoneme
/// mnemonics for US English, mapped by a table to the acoustic model's phone set.
struct EspeakPhones {
    /// The model's phones for espeak's mnemonics ("f'aI3f0ks" → "F AY ER F AA K S"); absent
    /// when a mnemonic has no entry in the table or nothing is left.
    static std::optional<std::string> modelPhones(std::string_view mnemonics);
    /// espeak's mnemonics for a word, from the library (one caller at a time inside);
    /// absent when espeak cannot be started or gives nothing.
    static std::optional<std::string> mnemonics(const std::string& word);
};

}  // namespace orvane::platform
