/*
 * Rebuilds both published lists from a single state; the taught words are read first because their
 * identities decide which gathered names are dropped.
 */
#include "Voice/VoiceWordsModel.h"

#include <set>

#include "Support/UnicodeText.h"

namespace orvane {

void VoiceWordsModel::update(const OrvaneState& state) {
    std::vector<VoiceWord> taught = state.voiceWords();
    std::set<std::string, std::less<>> known;
    for (const auto& word : taught) known.insert(word.identity());
    words.set(std::move(taught));
    std::vector<std::string> names;
    // Named, so that it lives through the loop even if `terms()` returns a reference.
    const VoiceVocabulary vocabulary = vocabulary_(state);
    for (const auto& term : vocabulary.terms())
        if (!known.contains(UnicodeText::lowercased(term))) names.push_back(term);
    fromThisMac.set(std::move(names));
}

}  // namespace orvane
