/*
 * Gets a word's phones in two independent steps: the library spells the word as phoneme mnemonics,
 * and a greedy table scan rewrites those as phones joined by spaces. The caller passes the text of
 * the first step to the second. Only the first step touches the library, so only it takes a lock.
 */
#include "Speech/EspeakPhones.h"

#include <espeak-ng/speak_lib.h>

#include <array>
#include <mutex>
#include <utility>

namespace orvane::platform {
namespace {

// Longer mnemonics first, so that the greedy match takes "aI@" before "aI" and "tS" before "t".
constexpr std::array<std::pair<std::string_view, std::string_view>, 58> phoneTable{{
    {"aI@", "AY ER"}, {"aI3", "AY ER"}, {"i@3", "IY R"}, {"A:", "AA"},   {"A@", "AA R"},
    {"aI", "AY"},     {"aU", "AW"},     {"@L", "AH L"},  {"3:", "ER"},   {"e@", "EH R"},
    {"eI", "EY"},     {"i:", "IY"},     {"i@", "IY ER"}, {"O:", "AO"},   {"O@", "AO R"},
    {"o@", "AO R"},   {"OI", "OY"},     {"oU", "OW"},    {"U@", "UH R"}, {"u:", "UW"},
    {"tS", "CH"},     {"dZ", "JH"},     {"a#", "AE"},    {"I#", "IH"},   {"@2", "AH"},
    {"@5", "AH"},     {"a", "AE"},      {"@", "AH"},     {"3", "ER"},    {"E", "EH"},
    {"I", "IH"},      {"i", "IY"},      {"0", "AA"},     {"O", "AO"},    {"U", "UH"},
    {"u", "UW"},      {"V", "AH"},      {"p", "P"},      {"b", "B"},     {"t", "T"},
    {"d", "D"},       {"k", "K"},       {"g", "G"},      {"f", "F"},     {"v", "V"},
    {"T", "TH"},      {"D", "DH"},      {"s", "S"},      {"z", "Z"},     {"S", "SH"},
    {"Z", "ZH"},      {"h", "HH"},      {"m", "M"},      {"n", "N"},     {"N", "NG"},
    {"l", "L"},       {"r", "R"},       {"w", "W"},
}};
// No key of the first table starts with j or x, so trying these second cannot change a longer
// match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> moreConsonants{
    {{"j", "Y"}, {"x", "K"}}};

/// Marks of stress, length, syllables and variants that carry no phone of their own.
bool isMark(char c) {
    // '#', '2' and ':' also end some table keys, and are skipped here only when no key took them:
    // "a#" gives AE, while "t#" gives T and a skipped mark.
    return c == '\'' || c == ',' || c == '%' || c == '=' || c == '_' || c == '#' || c == '2' ||
           c == '-' || c == ':' || c == '!' || c == '|' || c == ' ' || c == '?' || c == ';';
}

}  // namespace

std::optional<std::string> EspeakPhones::modelPhones(std::string_view mnemonics) {
    std::string out;
    std::size_t at = 0;
    while (at < mnemonics.size()) {
        bool matched = false;
        auto tryTable = [&](const auto& table) {
            // The first key that fits wins, so table order decides: "tSa#" takes "tS" as CH, moves
            // on two characters, then takes "a#" as AE.
            for (const auto& [key, phones] : table)
                if (mnemonics.substr(at, key.size()) == key) {
                    if (!out.empty()) out += ' ';
                    out += phones;
                    at += key.size();
                    matched = true;
                    return;
                }
        };
        tryTable(phoneTable);
        if (!matched) tryTable(moreConsonants);
        if (matched) continue;
        if (isMark(mnemonics[at])) {
            ++at;
            continue;
        }
        // An unknown symbol rejects the whole word, since dropping it would give a pronunciation
        // with a sound missing.
        return std::nullopt;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<std::string> EspeakPhones::mnemonics(const std::string& word) {
    static std::mutex lock;
    std::lock_guard guard(lock);
    // Runs once per process, under the lock; a failed start is remembered and not tried again.
    static const bool started = [] {
        if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0) < 0) return false;
        return espeak_SetVoiceByName("en-us") == EE_OK;
    }();
    if (!started) return std::nullopt;
    const void* text = word.c_str();
    std::string out;
    // Each call converts one clause and moves the pointer past it, setting it to null at the end
    // of the text. The spaces put between clauses are skipped as marks by modelPhones.
    while (text) {
        const char* phonemes = espeak_TextToPhonemes(&text, espeakCHARS_UTF8, 0);
        if (!phonemes) break;
        if (!out.empty()) out += ' ';
        out += phonemes;
    }
    if (out.find_first_not_of(' ') == std::string::npos) return std::nullopt;
    return out;
}

}  // namespace orvane::platform
