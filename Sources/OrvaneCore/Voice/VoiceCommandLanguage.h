#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Voice/VoicePlan.h"

namespace orvane {

/// What the on-device recogniser listens for: the sentences of `VoiceGrammar` with the
/// desktop's names in its name slots, as a JSGF grammar, beside a loop of common English
/// words that are no word of the grammar. Speech that is no command ends in the loop and is
/// heard as nothing, and so is a command with any loop word beside it: what came before it
/// may have been part of it ("never float mail" is no "float mail").
///
/// Built from the grammar's own tables, so the two never disagree. Pure; any thread.
struct VoiceCommandLanguage {
    struct Language {
        /// The JSGF text; its public rule is `<sentence>`.
        std::string grammar;
        /// Every word the grammar can say, including the loop's, each once, in byte order.
        std::vector<std::string> words;
        /// The loop's words.
        std::set<std::string, std::less<>> garbage;
    };

    static constexpr std::string_view grammarName = "orvane";

    /// The language for the context strings `names` (workspace and app names, voice words).
    /// A name is taken in its normal form and, for a mixed-case one, its spoken form too.
    /// Without `wordLoop` the sentence is a command alone; the loop's words stay known.
    static Language make(const std::vector<std::string>& names, bool wordLoop = true);
    /// The words a name puts into the language: its normal form's and, for a mixed-case
    /// name, its spoken form's.
    static std::vector<std::string> spokenWords(std::string_view name);
    /// The text of a recogniser's best path: empty when it holds a loop word anywhere.
    /// Whether the rest is a whole command is for the recogniser's grammar to say.
    static std::string heard(std::string_view hypothesis, const Language& language);
    /// One sentence for each shape the grammar accepts, spoken with `name` and `workspace`:
    /// what tests and benchmarks say to it.
    static std::vector<std::string> sampleSentences(std::string_view name,
                                                    std::string_view workspace);
    /// The loop's words before the grammar's own are taken out.
    static const std::vector<std::string_view>& commonWords();
};

}  // namespace orvane
