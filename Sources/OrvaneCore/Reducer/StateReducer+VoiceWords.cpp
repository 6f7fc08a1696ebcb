/*
 * Teaches and forgets voice words, each with the other spellings it may be heard as. Both commands
 * trim and lowercase the text to find an entry, edit a copy of the list and store it through the
 * state. They then compare the stored words with those from before and queue a checkpoint only on
 * a difference.
 */
#include <algorithm>

#include "Reducer/StateReducer.h"
#include "Support/UnicodeText.h"

namespace orvane {

ReduceResult StateReducer::reduceSetVoiceWord(OrvaneState state,
                                              const commands::SetVoiceWord& command) {
    const auto& [text, heardAs] = command;
    const std::string word = UnicodeText::trimmingWhitespace(text);
    if (word.empty())
        return Failure{StateError(stateErrors::InvalidArgument{"A voice word needs text"})};
    const std::string identity = UnicodeText::lowercased(word);

    std::vector<std::string> spellings;
    // Blank spellings are dropped, and so are those equal to the word itself but for case: for
    // "Orca", the entry " orca " adds nothing.
    for (const std::string& entry : heardAs) {
        std::string spelling = UnicodeText::trimmingWhitespace(entry);
        if (!spelling.empty() && UnicodeText::lowercased(spelling) != identity)
            spellings.push_back(std::move(spelling));
    }

    const std::optional<std::vector<VoiceWord>> before = state.words;
    std::vector<VoiceWord> words = state.voiceWords();
    VoiceWord taught{word, std::move(spellings)};
    auto existing = std::find_if(words.begin(), words.end(), [&](const VoiceWord& entry) {
        return entry.identity() == identity;
    });
    // A known word keeps its place in the list, but its spellings are replaced, not merged with
    // the old ones.
    if (existing != words.end())
        *existing = std::move(taught);
    else
        words.push_back(std::move(taught));
    state.setVoiceWords(std::move(words));

    Effects effects;
    if (state.words != before) appendCheckpoint(state, effects);
    return Reduction{std::move(state), std::move(effects)};
}

ReduceResult StateReducer::reduceRemoveVoiceWord(OrvaneState state,
                                                 const commands::RemoveVoiceWord& command) {
    const auto& [text] = command;
    const std::string key = UnicodeText::lowercased(UnicodeText::trimmingWhitespace(text));
    const std::optional<std::vector<VoiceWord>> before = state.words;
    std::vector<VoiceWord> words = state.voiceWords();
    // A word that is not in the list is no failure: nothing is erased.
    std::erase_if(words, [&](const VoiceWord& entry) { return entry.identity() == key; });
    state.setVoiceWords(std::move(words));

    Effects effects;
    if (state.words != before) appendCheckpoint(state, effects);
    return Reduction{std::move(state), std::move(effects)};
}

}  // namespace orvane
